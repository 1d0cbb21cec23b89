/*
 * Answers the helpers' questions from public fields and appends what they do to public vectors.
 * Fields are read at each call, so a test can change one between two steps and see when a helper
 * looked at it. Nothing is reset between calls: a test that counts records clears them itself or
 * counts on. Elements and sites are recorded as plain pointers that must still be alive when a
 * test follows them; only registered request objects are held by reference.
 */
#pragma once
// The least stand-in of the page engine for the browser helpers' tests: it records the
// events run and the properties marked, and answers what each test sets. A test gives
// it to the page of its controls (or to the store under test), as a manager gives its
// own to its pages.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/framework/browser/BrowserServices.h"
#include "engine/browser/ImageInfoCache.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"

namespace qz::test {

// Equality compares the element by address, so an expected entry must name the very same control.
struct RanEvent {
  CElement* pElement;
  int32_t nKind;
  int32_t nRunMode;
  friend bool operator==(const RanEvent&, const RanEvent&) = default;
};

struct MarkedProperty {
  CElement* pElement;
  int32_t nProperty;
  int32_t nForm;
  int64_t nIndex1;
  int64_t nIndex2;
  friend bool operator==(const MarkedProperty&, const MarkedProperty&) = default;
};

class CFakeBrowserServices : public IBrowserServices {
 public:
  CFakeBrowserServices() = default;
  // Gives back the reference taken for each accepted request object.
  ~CFakeBrowserServices() override {
    for (auto& [kind, object] : registered) object->Release();
  }
  // A copy would hold the same request objects without references of its own and release them a
  // second time.
  CFakeBrowserServices(const CFakeBrowserServices&) = delete;
  CFakeBrowserServices& operator=(const CFakeBrowserServices&) = delete;

  // The event is recorded before anything fails, so a test can also see attempts that failed. With
  // failEvents the error is filled but the answer stays 0; with throwEvents nothing is returned.
  int32_t RunEvent(CElement& element, int32_t kind, int32_t runMode, CXError* error) override {
    events.push_back({&element, kind, runMode});
    if (failEvents && error) error->SetError(310231, u"event", kind);
    if (throwEvents) throw CXError();
    return 0;
  }
  int32_t GetPageRunMode(CElement&) override { return pageRunMode; }
  // The answer does not depend on the site or the control; a null siteTarget stands for a site
  // that does not resolve.
  CElement* ResolveEventSite(IElementSite& site, CElement& control, int32_t kind) override {
    resolved.push_back({&site, &control, kind});
    return siteTarget;
  }
  CElement* GetSiteControl(IElementSite&) override { return siteControl; }
  int64_t GetCurrentRow(CElement&) override { return currentRow; }
  // When there is no record, row and subRow are left as the caller had them.
  bool GetRowRecord(CElement&, int32_t& row, int32_t& subRow) override {
    if (!hasRowRecord) return false;
    row = rowRecord[0];
    subRow = rowRecord[1];
    return true;
  }
  bool ReduceResourcePath(CElement&, const char16_t* path, CRefString& out) override {
    // An empty prefix switches the reduction off, and out is then left alone. Otherwise the prefix
    // is put in front: "r/" and "a.png" give "r/a.png".
    if (reducePrefix.empty() || !path) return false;
    std::u16string text = reducePrefix + path;
    (void)out.SetText(text.c_str());
    return true;
  }
  int32_t GetPageModeWord(IPageSite&) override { return pageModeWord; }
  int32_t MarkPropertyRefModified(CElement& element, int32_t property, int32_t form, int64_t index1,
                                  int64_t index2) override {
    marked.push_back({&element, property, form, index1, index2});
    return 1;
  }
  void GetWebFolderUrl(IPageSite&, CRefString& out) override { (void)out.SetText(webFolder.c_str()); }
  bool UsesAbsoluteMediaPaths(IPageSite&) override { return absoluteMedia; }
  bool IsAjaxRequest() override { return ajax; }
  bool GetRequestParameter(const char* name, CRefBuffer& out, CXError*) override {
    // The first entry of a name wins, so adding the same name again does not replace its value. A
    // missing name leaves out unchanged.
    for (const auto& [key, value] : parameters) {
      if (key == name) {
        out.AssignText(value.c_str());
        return true;
      }
    }
    return false;
  }
  bool GetCssText(int32_t kind, const CValue&, CRefBuffer& out) override {
    // One kind at a time has a text, whatever the value passed with it.
    if (kind != cssKind) return false;
    out.AssignText(cssText.c_str());
    return true;
  }
  bool RegisterRequestObject(int32_t kind, IRequestHook* object) override {
    // The request keeps what it accepted until it ends.
    if (!acceptRegistration) return false;
    // Taken before the object is stored, to match the Release in the destructor; a refused object
    // gets no reference.
    object->AddRef();
    registered.push_back({kind, object});
    return true;
  }
  uint32_t ResolvePaletteColour(CElement&, const char16_t* name) override {
    // A null name is recorded as an empty one, because a string cannot be built from null.
    paletteNames.push_back(name ? name : u"");
    return paletteColour;
  }
  bool HasPageEngine() override { return pageEngine; }

  struct Resolved {
    IElementSite* pSite;
    CElement* pControl;
    int32_t nKind;
  };

  // Answers.
  int32_t pageRunMode = 0;
  bool ajax = false;
  bool failEvents = false;
  bool throwEvents = false;
  CElement* siteTarget = nullptr;
  CElement* siteControl = nullptr;
  int64_t currentRow = -1;
  bool hasRowRecord = false;
  // The pair (-1, -1) means no row of its own, even when hasRowRecord is true.
  int32_t rowRecord[2] = {-1, -1};
  std::u16string reducePrefix;
  int32_t pageModeWord = 0;
  std::u16string webFolder;
  bool absoluteMedia = false;
  std::vector<std::pair<std::string, std::string>> parameters;
  int32_t cssKind = -1;
  std::string cssText;
  bool acceptRegistration = true;
  uint32_t paletteColour = 0;
  bool pageEngine = true;

  // Records.
  std::vector<RanEvent> events;
  std::vector<Resolved> resolved;
  std::vector<MarkedProperty> marked;
  std::vector<std::pair<int32_t, IRequestHook*>> registered;
  std::vector<std::u16string> paletteNames;
};

}  // namespace qz::test
