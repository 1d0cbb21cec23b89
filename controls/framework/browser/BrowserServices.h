#pragma once
// IBrowserServices: what the browser-event helpers, the client-state writers and the
// image-information cache ask of the rest of the page engine: element operations of
// the control base and the list-like controls, the page, the page engine's current
// web request and the page-engine manager. Each manager has its services object; a
// helper reaches the one of the manager its control's page belongs to (through the
// page), so that a new control kind never needs to know who answers, and two managers
// in one process each answer for their own pages. Code without a control at hand is
// handed the services by a caller that has one.
//
// Each section names the object that implements its operations. The operations whose
// owner is built are pure: the page engine's services (CEngineBrowserServices) must
// answer them. Every other operation has a neutral answer here (nothing happens,
// nothing is found) until its owner lands. A control of no page, or of a page that
// belongs to no manager, sees neutral answers for all of them.
#include <cstdint>
#include <string>

namespace qz {

class CDateTime;
class CElement;
class CJsObjectWriter;
class CRefBuffer;
class CRefString;
class CValue;
class CXError;
class IElementSite;
class CImageInfoCache;
class IImageInfoDatabase;
class IPaletteColours;
class IPageSite;
class IPostedJsonTarget;
class IRequestHook;

// A JSON value parsed by the host's JSON service ("ContenuJSON", service kind 563,
// id 4): its kind, and the hand-over of its content to a target.
class IPostedJsonValue {
 public:
  virtual int32_t GetKind() = 0;
  // 1 when the target accepted the content.
  virtual int32_t HandContent(IPostedJsonTarget& target, CXError* error) = 0;
  virtual void Release() = 0;

 protected:
  ~IPostedJsonValue() = default;
};

// The object a request keeps while the image-information cache's data file is open
// (the request's position 50); released through its position 7.
class IRequestStorageObject {
 public:
  virtual void Release() = 0;  // position 7

 protected:
  ~IRequestStorageObject() = default;
};

// The mapping of the host's Unicode service that folds the case of compared texts.
inline constexpr int32_t kUnicodeMapFold = 1;

// Kinds of objects registered with the current request (its position 24).
inline constexpr int32_t kRequestObjectFacade = 1;
inline constexpr int32_t kRequestObjectImageInfoHook = 2;

class IBrowserServices {
 public:
  virtual ~IBrowserServices() = default;

  // --- Element operations: the control base (CElement, CControl) implements them ---
  // CElement::RunEvent (kind, run mode, no argument object, error, no value).
  virtual int32_t RunEvent(CElement& /*element*/, int32_t /*kind*/, int32_t /*runMode*/, CXError* /*error*/) {
    return 0;
  }
  // CElement::GetPageRunMode: the run mode of the element's page.
  virtual int32_t GetPageRunMode(CElement& /*element*/) { return 0; }
  // ResolveEventSite: the element that handles that event kind for the control, or
  // null when the site does not resolve it. The site (IElementSite) is the container
  // that repeats its rows.
  virtual CElement* ResolveEventSite(IElementSite& site, CElement& control, int32_t kind) = 0;
  // The list-like control that offers the site (the control that repeats its rows).
  virtual CElement* GetSiteControl(IElementSite& site) = 0;
  // CListControl::GetCurrentRow of a list-like control: -1 when none.
  virtual int64_t GetCurrentRow(CElement& /*listControl*/) { return -1; }
  // The row record of a control drawn inside a repeated row: the row as its low and
  // high halves; false when it has none.
  virtual bool GetRowRecord(CElement& control, int32_t& row, int32_t& subRow) = 0;
  // The item-visibility object of the control (CControl::GetFormatObject): writes its
  // members for the page engine's current state; false when the control has none.
  virtual bool WriteItemVisibilityMembers(CElement& /*control*/, CJsObjectWriter& /*writer*/) { return false; }
  // The item-visibility mode for the current state; 0 when the control has none.
  virtual int32_t GetItemVisibilityMode(CElement& /*control*/) { return 0; }
  // CElement::ReduceResourcePathString: the site resource path of a file, false when
  // the path cannot be reduced.
  virtual bool ReduceResourcePath(CElement& control, const char16_t* path, CRefString& out) = 0;

  // --- The page (CPage) implements these ---
  // The page's mode word (4: the page answers an AJAX request).
  virtual int32_t GetPageModeWord(IPageSite& page) = 0;
  // MarkPropertyRefModified (element, property designator): answers its result.
  virtual int32_t MarkPropertyRefModified(CElement& element, int32_t property, int32_t form, int64_t index1,
                                          int64_t index2) = 0;
  // GetWebFolderUrl of the page.
  virtual void GetWebFolderUrl(IPageSite& page, CRefString& out) = 0;
  // The page's option for absolute media paths.
  virtual bool UsesAbsoluteMediaPaths(IPageSite& /*page*/) { return false; }

  // --- The page engine's current web request (IWebRequest) implements these ---
  // IsAjaxRequest (position 12 answers 1).
  virtual bool IsAjaxRequest() { return false; }
  // GetRequestParameter: the posted parameter of that name as UTF-8; false when the
  // request has none.
  virtual bool GetRequestParameter(const char* /*name*/, CRefBuffer& /*out*/, CXError* /*error*/) { return false; }
  // Position 36: the CSS text of a value for a kind (alignments, colours); false when
  // the request gives none.
  virtual bool GetCssText(int32_t /*kind*/, const CValue& /*value*/, CRefBuffer& /*out*/) { return false; }
  // Position 24: registers an object with the request; false when refused.
  virtual bool RegisterRequestObject(int32_t /*kind*/, IRequestHook* /*object*/) { return false; }
  // Position 50: a new storage object of the request, or null.
  virtual IRequestStorageObject* GetStorageObject() { return nullptr; }

  // --- The page-engine manager (CPageEngine) and the host services it binds ---
  // CPageEngine::ResolvePaletteColour: the colour (0x00BBGGRR) of the palette entry
  // named for the control's page and execution context.
  virtual uint32_t ResolvePaletteColour(CElement& /*control*/, const char16_t* /*name*/) { return 0; }
  // Whether the page-engine manager exists.
  virtual bool HasPageEngine() { return false; }
  // The manager's palettes, which mode 3 of the automatic colours asks; null: none.
  virtual IPaletteColours* GetPaletteColours() { return nullptr; }
  // The host's JSON service parses the text; null when the service is missing or the
  // text does not parse.
  virtual IPostedJsonValue* ParsePostedJson(const char* /*text*/, CXError* /*error*/) { return nullptr; }
  // A new host database context ("JTContextExtended", kind 72, id 7) for the image
  // information cache; null when the host gives none (the error says why).
  virtual IImageInfoDatabase* CreateImageInfoDatabase(CXError& /*error*/) { return nullptr; }
  // CPageEngine::GetImageInfoCache: the process's image-information store, or null.
  virtual CImageInfoCache* GetImageInfoCache() { return nullptr; }
  // The host's Unicode service ("UnicodeManager") maps the text in place by the mode:
  // false, the text unchanged, when the service is missing or refuses the mode.
  virtual bool MapUnicodeText(std::u16string& /*text*/, int32_t /*mode*/) { return false; }
};

// The answers of no page engine: nothing is reduced, marked or found.
IBrowserServices& NeutralBrowserServices();
// The services of the manager the page belongs to; the neutral ones for no page or a
// page of no manager.
IBrowserServices& BrowserServicesOf(IPageSite* page);
// The services of the element's page (as BrowserServicesOf(element.GetPage())).
IBrowserServices& BrowserServicesOf(CElement& element);

}  // namespace qz
