/*
 * Answers the questions that controls put about their page, their rows and the current web request
 * by passing them on to the page engine, the host or the element itself. The methods that need the
 * request look it up through the engine's request holder on each call, so no request is kept here.
 * Where a page, request or host object is missing, they mostly give a neutral answer such as
 * false, 0 or null instead of failing, while a failed copy into an output buffer throws
 * std::bad_alloc. The only state is the reference to the engine, which must outlive this object.
 */
#include "engine/EngineBrowserServices.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementSite.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/items/ItemVisibility.h"
#include "controls/lists/combo/ComboBoxControl.h"
#include "controls/lists/list/ListControl.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/HostServices.h"
#include "engine/host/Languages.h"
#include "engine/PageEngine.h"
#include "engine/host/PostedJson.h"
#include "engine/page/Page.h"
#include "engine/tracking/PropertyRef.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace {

// The host's database context of the image-information store.
constexpr CNamedService kServiceImageDatabase{72, 7, u"JTContextExtended"};

// The request's storage object as the image-information store holds it.
class CRequestStorageHolder final : public IRequestStorageObject {
 public:
  // Takes over the caller's reference to the storage without adding one; Release gives it back.
  explicit CRequestStorageHolder(IHostRequestStorage* storage) : m_pStorage(storage) {}
  CRequestStorageHolder(const CRequestStorageHolder&) = delete;
  CRequestStorageHolder& operator=(const CRequestStorageHolder&) = delete;
  // Releases the storage and then deletes the holder, so it may be called once only and nothing
  // may touch the holder afterwards.
  void Release() override {
    m_pStorage->Release();
    delete this;
  }

 private:
  // Being private, it keeps the holder off the stack and leaves Release as the one way to end it.
  ~CRequestStorageHolder() = default;
  IHostRequestStorage* m_pStorage;
};

void AssignNarrow(CRefBuffer& out, const char* text, size_t length) {
  // The length is checked before the cast to 32 bits, which could otherwise turn a long text into
  // a short or negative length. Too long a text and a failed Assign end in the same exception.
  if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
      out.Assign(text, static_cast<int32_t>(length)) != 0) {
    throw std::bad_alloc();
  }
}

// A palette entry name of decimal digits as its colour number; false for any other name.
bool PaletteNumberOfName(const char16_t* name, int64_t& number) {
  // Without this test an empty name would pass the loop untouched and count as colour 0.
  if (!name || !*name) return false;
  number = 0;
  for (; *name; ++name) {
    // The limit is tested before the next digit is added: (2147483647 - 9) / 10 is 214748363, so
    // the largest number accepted is 2147483639 and the result fits 32 bits. On false, number may
    // hold the digits read so far.
    if (*name < u'0' || *name > u'9' || number > (std::numeric_limits<int32_t>::max() - 9) / 10) return false;
    number = number * 10 + (*name - u'0');
  }
  return true;
}

// The engine's page behind a page site; null for any other site.
IEnginePage* EnginePageOfSite(IPageSite& site) {
  CElement* element = site.GetPageElement();
  return element ? dynamic_cast<IEnginePage*>(element) : nullptr;
}

}  // namespace

int32_t CEngineBrowserServices::RunEvent(CElement& element, int32_t kind, int32_t runMode, CXError* error) {
  // The qz:: is needed because inside the class the bare name finds this member, which hides the
  // free function. The same holds for the other calls written this way.
  return qz::RunEvent(&element, kind, runMode, error);
}

int32_t CEngineBrowserServices::GetPageRunMode(CElement& element) {
  IPageSite* page = element.GetPage();
  return page ? page->GetRunMode() : 0;
}

namespace {

// The kind a site's repeated control answers itself when the site names no other
// control for it: the value.
constexpr int32_t kSiteValueKind = 1;

// The event site of the first owner of the control that offers one.
IElementSite* EventSiteAbove(CElement& control) {
  // The search starts at the owner, so a control that offers a site itself is still answered by a
  // container around it. The nearest site ends the search, even if it turns out not to show the
  // control.
  for (CElement* owner = control.GetOwner(); owner; owner = owner->GetOwner()) {
    if (IElementSite* site = owner->GetEventSite()) return site;
  }
  return nullptr;
}

}  // namespace

CElement* CEngineBrowserServices::ResolveEventSite(IElementSite& site, CElement& control, int32_t kind) {
  if (CElement* handler = site.FindKindControl(control, kind)) return handler;
  // Both conditions together choose the control. For kind 2, for example, a repeated control
  // without a named handler gives null.
  return kind == kSiteValueKind && site.RepeatsElement(control) ? &control : nullptr;
}

CElement* CEngineBrowserServices::GetSiteControl(IElementSite& site) { return &site.GetSiteElement(); }

// Row and sub-row are written only on success; on false the caller's values stay as they were.
bool CEngineBrowserServices::GetRowRecord(CElement& control, int32_t& row, int32_t& subRow) {
  IElementSite* site = EventSiteAbove(control);
  int64_t shown = -1;
  if (!site || !site->GetShownRow(control, shown)) return false;
  // One 64-bit value carries both numbers: the row in the low half, the sub-row in the high half.
  // 0x0000000200000005 gives row 5 and sub-row 2. The unsigned casts keep the sign out of the
  // split.
  row = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(shown)));
  subRow = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(shown) >> 32));
  return true;
}

// A control that is neither a combo box nor a list answers -1.
int64_t CEngineBrowserServices::GetCurrentRow(CElement& listControl) {
  if (auto* combo = dynamic_cast<CComboBoxControl*>(&listControl)) return combo->GetComboCurrentRow();
  if (auto* list = dynamic_cast<CListControl*>(&listControl)) return list->GetCurrentRow();
  return -1;
}

namespace {

// The page engine's item state: none, so every item visibility takes the pair {-1, -1}.
class CNoItemState final : public IItemStateSource {
 public:
  bool GetItemState(int64_t /*key*/, CItemState& /*out*/) override { return false; }
  bool GetCurrentItemState(CItemState& /*out*/) override { return false; }
};

CItemVisibility* ItemVisibilityOf(CElement& element) {
  auto* control = dynamic_cast<CControl*>(&element);
  // The static_cast checks nothing, so the control's format object must be an item visibility or
  // null; a null stays null and the callers test for it.
  return control ? static_cast<CItemVisibility*>(control->GetFormatObject()) : nullptr;
}

}  // namespace

bool CEngineBrowserServices::WriteItemVisibilityMembers(CElement& control, CJsObjectWriter& writer) {
  CItemVisibility* visibility = ItemVisibilityOf(control);
  if (!visibility) return false;
  // Lives on the stack for this one call and answers false to each question about state.
  CNoItemState state;
  (void)visibility->WriteStateMembers(state, writer);
  // True means that the control has an item visibility; the result of the writing itself is
  // dropped.
  return true;
}

int32_t CEngineBrowserServices::GetItemVisibilityMode(CElement& control) {
  CItemVisibility* visibility = ItemVisibilityOf(control);
  if (!visibility) return 0;
  CNoItemState state;
  return visibility->GetStateMode(state);
}

bool CEngineBrowserServices::ReduceResourcePath(CElement& control, const char16_t* path, CRefString& out) {
  std::u16string reduced;
  // The path is tested first so that a null one never reaches the reduction. On false, out is left
  // as it was.
  if (!path || !ReduceResourcePathString(control, path, false, reduced)) return false;
  if (out.Assign(reduced.data(), static_cast<int32_t>(reduced.size())) != 0) throw std::bad_alloc();
  return true;
}

int32_t CEngineBrowserServices::GetPageModeWord(IPageSite& page) {
  IEnginePage* enginePage = EnginePageOfSite(page);
  return enginePage ? enginePage->GetPageMode() : 0;
}

int32_t CEngineBrowserServices::MarkPropertyRefModified(CElement& element, int32_t property, int32_t form,
                                                        int64_t index1, int64_t index2) {
  return qz::MarkPropertyRefModified(&element, CPropertyRef{property, form, index1, index2});
}

void CEngineBrowserServices::GetWebFolderUrl(IPageSite& page, CRefString& out) {
  IEnginePage* enginePage = EnginePageOfSite(page);
  IHostProject* project = enginePage ? enginePage->GetContextProject() : nullptr;
  // Reached both for a site that is no engine page and for a page without a project of its own.
  if (!project) project = m_engine.GetCurrentProject();
  qz::GetWebFolderUrl(true, project, out);
}

bool CEngineBrowserServices::IsAjaxRequest() { return qz::IsAjaxRequest(m_engine.GetRequestHolder()); }

bool CEngineBrowserServices::GetRequestParameter(const char* name, CRefBuffer& out, CXError* error) {
  CXError local;
  std::string value;
  // The caller may pass no error object; the local one then takes the reason, which is lost on
  // return.
  if (!qz::GetRequestParameter(m_engine.GetRequestHolder(), name, value, error ? error : &local)) return false;
  AssignNarrow(out, value.data(), value.size());
  return true;
}

bool CEngineBrowserServices::GetCssText(int32_t kind, const CValue& value, CRefBuffer& out) {
  IWebRequest* request = FindCurrentRequest(m_engine.GetRequestHolder());
  const char* text = request ? request->GetCssText(kind, &value) : nullptr;
  // A null text means no answer, while an empty one is copied and answers true.
  if (!text) return false;
  AssignNarrow(out, text, std::strlen(text));
  return true;
}

bool CEngineBrowserServices::RegisterRequestObject(int32_t kind, IRequestHook* object) {
  CXError error;
  IWebRequest* request = FindCurrentRequest(m_engine.GetRequestHolder(), &error);
  if (!request || !object) return false;
  // The pair is a local, so the address given to the request is good only during the call.
  const CRequestObjectPair pair{kind, object};
  return request->RegisterRequestObject(&pair, &error) != 0;
}

IRequestStorageObject* CEngineBrowserServices::GetStorageObject() {
  IWebRequest* request = FindCurrentRequest(m_engine.GetRequestHolder());
  auto* storage = request ? static_cast<IHostRequestStorage*>(request->GetStorageObject()) : nullptr;
  if (!storage) return nullptr;
  try {
    return new CRequestStorageHolder(storage);
  } catch (...) {
    // The storage reference is already held at this point, so it has to be given back when the
    // holder cannot be allocated, or it would leak.
    storage->Release();
    throw;
  }
}

IPaletteColours* CEngineBrowserServices::GetPaletteColours() { return &m_engine.GetPaletteColours(); }

uint32_t CEngineBrowserServices::ResolvePaletteColour(CElement& control, const char16_t* name) {
  int64_t number = 0;
  // The name "12" asks the engine for colour number 12, while "red" or an empty name answers 0
  // without asking it.
  if (!PaletteNumberOfName(name, number)) return 0;
  return m_engine.ResolvePaletteColour(number, &control, nullptr, 0, 0);
}

bool CEngineBrowserServices::HasPageEngine() { return GetPageEngine() != nullptr; }

CImageInfoCache* CEngineBrowserServices::GetImageInfoCache() { return &m_engine.GetImageInfoCache(); }

bool CEngineBrowserServices::MapUnicodeText(std::u16string& text, int32_t mode) {
  CXError error;
  IComUnknown* service = m_engine.GetUnicodeService(&error);
  if (!service || text.size() > size_t(INT32_MAX)) return false;
  // The service gets the string's own buffer and length, so the mapping happens in place and the
  // length stays the same.
  return static_cast<IHostUnicodeService*>(service)->MapText(text.data(), static_cast<int32_t>(text.size()), mode) != 0;
}

IImageInfoDatabase* CEngineBrowserServices::CreateImageInfoDatabase(CXError& error) {
  IHostMainObject* main = GetHostMainObject();
  // Without a main object the answer is null and the error is left as the caller passed it.
  if (!main) return nullptr;
  return static_cast<IImageInfoDatabase*>(
      main->GetService(kServiceImageDatabase.nKind, kServiceImageDatabase.nId, kServiceImageDatabase.pszName, &error));
}

IPostedJsonValue* CEngineBrowserServices::ParsePostedJson(const char* text, CXError* error) {
  return ParsePostedJsonWithHost(text, error);
}

}  // namespace qz
