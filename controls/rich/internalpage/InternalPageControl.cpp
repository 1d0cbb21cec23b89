#include "controls/rich/internalpage/InternalPageControl.h"

#include <new>
#include <utility>

#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/binding/HostDataContext.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/internalpage/InternalPageFacade.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr uint16_t kNone = 0xFFFF;
// Rows {event, parent event or -1, kind} of the description element's events; the
// control variant reports none (its events are those of the page it shows).
constexpr uint16_t kDescriptionEvents[17][3] = {
    {0, kNone, 2},   {12, kNone, 2},  {51, kNone, 2},  {50, kNone, 2},  {31, kNone, 0},  {234, kNone, 2},
    {206, kNone, 0}, {198, kNone, 2}, {259, kNone, 5}, {260, kNone, 0}, {2, kNone, 2},   {30, kNone, 1},
    {37, kNone, 1},  {39, kNone, 1},  {38, kNone, 1},  {268, kNone, 1}, {269, kNone, 1}};

// The page option both pages must agree on, and the page flag of a hosted page.
constexpr int32_t kPageOptionChecked = 6;
constexpr uint32_t kPageFlagHosted = 0x20;
constexpr uint32_t kPageRunsEvents = 0x1;
// The stream room per descendant of a description element being copied.
constexpr uint32_t kAdoptBytesPerElement = 1024;
// The page's alias mode that enters registering elements in its alias map.
constexpr int32_t kAliasModeMap = 1;
// Modes of CollectChildren the internal page reads.
constexpr int32_t kCollectInternalOwn = 3;
constexpr int32_t kCollectNothingInside = 4;

// A control's state at the composite level (every class level up to the composite's),
// its type code first.
CByteBuffer SavedAtCompositeLevel(CControl& control, uint32_t room, uint32_t bits) {
  CSerialStream stream(0, room);
  control.SaveState(stream, CSerialOptions{bits, kTypeComposite, kTypeComposite});
  CByteBuffer bytes;
  bytes.Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
  return bytes;
}

void LoadAtCompositeLevel(CControl& control, const CByteBuffer& bytes, uint32_t bits) {
  CSerialStream stream(0, static_cast<uint32_t>(bytes.GetSize()));
  if (bytes.GetSize() > 0) stream.Write(bytes.GetData(), static_cast<uint32_t>(bytes.GetSize()));
  stream.Rewind();
  static_cast<void>(stream.ReadDwordValue());  // the type code written in front
  control.LoadState(stream, CSerialOptions{bits, kTypeComposite, kTypeComposite});
}

IPageSite* EnclosingPageOf(CElement& element) {
  CElement* owner = element.GetOwner();
  return owner ? owner->GetPage() : nullptr;
}

// The page element holding one reference for a scope.
class CHeldElement {
 public:
  explicit CHeldElement(CElement* element) : m_pElement(element) {
    if (m_pElement) m_pElement->AddRef();
  }
  ~CHeldElement() {
    if (m_pElement) m_pElement->Release();
  }
  CHeldElement(const CHeldElement&) = delete;
  CHeldElement& operator=(const CHeldElement&) = delete;

 private:
  CElement* m_pElement;
};

}  // namespace

CInternalPageControl::~CInternalPageControl() {
  DropDataContext();
  m_oNameIndex.Clear();
  ReleaseHostedPage();
}

CElementFacade* CInternalPageControl::CreateFacade() {
  auto* facade = new CInternalPageFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

IHostDataContext* CInternalPageControl::GetDataContext() {
  return m_pDataContext ? m_pDataContext : CCompositeControl::GetDataContext();
}

const uint16_t* CInternalPageControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  stride = sizeof(kDescriptionEvents[0]);
  count = IsDescription() ? 17 : 0;
  return kDescriptionEvents[0];
}

CElement* CInternalPageControl::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  if (CElement* found = CCompositeControl::FindElement(name, alias, flags)) return found;
  // The elements inside answer to their names in the internal page's own index.
  if ((flags & (kFindChildren | kFindDescendants)) && name && *name) return m_oNameIndex.Find(name);
  return nullptr;
}

int32_t CInternalPageControl::MatchesName(const char16_t* name, const char* alias) {
  if (CCompositeControl::MatchesName(name, alias)) return 1;
  if (IsDescription() || !EnclosingPageOf(*this) || m_sOriginName.empty() || !name) return 0;
  return m_sOriginName == name ? 1 : 0;
}

void CInternalPageControl::SetProperty11(const CValue& value) {
  CCompositeControl::SetProperty11(value);
  if (!IsDescription()) return;
  if (IPageSite* page = EnclosingPageOf(*this)) page->SetBackColourProperty(value, kNoColour);
}

void CInternalPageControl::GetProperty106(CValue& result) { RequireRefOk(result.SetText(m_sPageName.c_str())); }

uint64_t CInternalPageControl::GetContextParentId(IHostExecution& enclosing) {
  if (m_pHostedPage) {
    if (CHostObjectHolder* holder = m_pHostedPage->GetContextHolder(); holder && holder->GetObject()) {
      return holder->GetObject()->GetContextId();
    }
  }
  return CCompositeControl::GetContextParentId(enclosing);
}

void CInternalPageControl::SetPageName(const char16_t* name) {
  m_sPageName = name ? name : u"";
  if (IsDescription() || HasHostFlag4()) return;
  CXError dropped;
  static_cast<void>(LoadHostedPage(&dropped));
}

// ---- showing a page ----------------------------------------------------------------------

bool CInternalPageControl::OpenPage(const char16_t* name, const std::vector<CValue>* parameters, CXError* error) {
  if (IsDescription()) return false;
  if (!UnloadPage(nullptr)) return false;
  m_sPageName = name ? name : u"";
  if (m_sPageName.empty()) {
    if (error) error->SetError(errors::kErrEmptyPageName, GetName());
    return false;
  }
  RunInitialization(0);
  if (!m_pHostedPage) return false;
  IPageSite* page = GetPage();
  CHeldElement hold(page ? page->GetPageElement() : nullptr);
  CDeclarationArguments arguments;
  if (parameters && !parameters->empty()) {
    arguments = [parameters](IHostExecution& context, CXError* /*error*/) {
      for (const CValue& value : *parameters) context.PushArgument(value);
      context.CloseArguments();
    };
  }
  if (!RunDeclarationOnce(arguments, error)) return false;
  if (!page || !(page->GetFlagsWord() & kPageRunsEvents)) return false;
  RunInitEvent();
  if (!(page->GetFlagsWord() & kPageRunsEvents)) return false;
  // The controls inside take their values from their bindings.
  std::vector<CElement*> inside;
  CollectChildren(inside, 0);
  for (CElement* element : inside) {
    if (CControl* control = element->AsControl()) control->FillFromBinding();
    if (!(page->GetFlagsWord() & kPageRunsEvents)) return false;
  }
  return true;
}

bool CInternalPageControl::RunClosingEvent(CXError* error) {
  IHostExecution* host = GetHostObject();
  if (!host) return true;
  IPageSite* page = GetPage();
  const bool scoped = page && page->EnterEventContext();
  struct CLeave {
    IPageSite* pPage;
    bool bScoped;
    ~CLeave() {
      if (bScoped) pPage->LeaveEventContext();
    }
  } leave{page, scoped};
  CXError own;
  return RunElementEventCode(kEventInternalPageClose, this, host, error ? error : &own) != 0;
}

bool CInternalPageControl::UnloadPage(CXError* error) {
  if (IsDescription()) return false;
  if (!m_pHostedPage) return true;
  if (IsInitialised() && !RunClosingEvent(error)) return false;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    if (CContainerElement* child = GetChild(i)->AsContainer()) child->Detach(GetOwnContext().GetObject());
  }
  DropDataContext();
  if (IPageEngineLink* link = PageEngineLinkOf(*this); link && !HasHostFlag4()) link->ResetHostedPage(m_pHostedPage);
  DetachContext();
  RemoveAllChildren();
  ClearInitialised();
  ReleaseHostedPage();
  return true;
}

void CInternalPageControl::ReleaseHostedPage() {
  CElement* page = std::exchange(m_pHostedPage, nullptr);
  m_bOptionWarningWaits = false;
  m_sOriginAlias.clear();
  if (page) page->Release();
}

CElement* CInternalPageControl::CreatePageObject(CElement* enclosingPage, const char16_t* name,
                                                 IHostExecution* ownContext, IHostExecution* enclosingContext,
                                                 CXError* error) {
  if (!name || !*name) return nullptr;
  IHostExecution* context = ownContext ? ownContext : enclosingContext;
  // The enclosing page's manager loads the page.
  IPageEngineLink* link = enclosingPage ? PageEngineLinkOf(*enclosingPage) : nullptr;
  if (!link) return nullptr;
  CHeldElement hold(enclosingPage);
  if (context) context->AddRef();
  struct CContextRelease {
    IHostExecution* pContext;
    ~CContextRelease() {
      if (pContext) pContext->Release();
    }
  } release{context};
  return link->LoadHostedPage(enclosingPage, name, context, error);
}

bool CInternalPageControl::LoadHostedPage(CXError* error) {
  IPageSite* enclosing = EnclosingPageOf(*this);
  if (!enclosing) {
    RemoveAllChildren();
    return false;
  }
  CElement* enclosingPage = enclosing->GetPageElement();
  CHostObjectHolder* enclosingHolder = EnclosingHolder();
  IHostExecution* enclosingContext = enclosingHolder ? enclosingHolder->GetObject() : nullptr;
  if (!enclosingContext) enclosingContext = enclosing->GetPageHolder()->GetObject();
  // A page that does not load for an error (memory running out, a page file that does
  // not read) leaves the control as it was, with the error; a page that is not there
  // leaves it empty.
  CXError own;
  CXError* loading = error ? error : &own;
  CElementRef made;
  try {
    made.Reset(CreatePageObject(enclosingPage, m_sPageName.c_str(), GetOwnContext().GetObject(), enclosingContext,
                                loading));
  } catch (const std::bad_alloc&) {
    loading->SetError(errors::kErrOutOfMemory);
    return false;
  }
  if (!made) {
    if (loading->IsCleared()) RemoveAllChildren();
    return false;
  }
  IPageEngineLink* link = PageEngineLinkOf(*this);
  // Pages that differ in that option are shown all the same, with a warning. The
  // control reports through its code context: when it has none yet (the page is loaded
  // before the context is made), the warning waits for the context.
  bool optionDiffers = link && link->PageHasOption(made.Get(), kPageOptionChecked) !=
                                   link->PageHasOption(enclosingPage, kPageOptionChecked);
  if (optionDiffers && GetHostObject()) {
    RaiseControlError(this, true, errors::kWarnPageOptionDiffers, enclosingPage->GetName(), made->GetName());
    optionDiffers = false;
  }
  if (IPageSite* hosted = made->GetPage()) hosted->SetFlagsBits(kPageFlagHosted);
  CContainerElement* hostedPage = made->AsContainer();
  CElement* description = hostedPage && hostedPage->GetChildCount() == 1 ? hostedPage->GetChild(0) : nullptr;
  if (!description || description->GetTypeCode() != kTypeInternalPageContent) {
    RemoveAllChildren();
    return false;
  }
  // The content is taken whole or not at all: a description that does not load leaves
  // the control as it was, with the error in the caller's error object.
  try {
    AdoptDescription(*description);
  } catch (const CXError& failed) {
    if (error) error->CopyFrom(failed);
    return false;
  } catch (const std::bad_alloc&) {
    if (error) error->SetError(errors::kErrOutOfMemory);
    return false;
  }
  // The page shown before goes; the origin names just taken stay.
  made->AddRef();
  if (CElement* previous = std::exchange(m_pHostedPage, made.Get())) previous->Release();
  m_bOptionWarningWaits = optionDiffers;
  // The enclosing page's tree changed.
  if (link) link->ElementTreeChanged(this, nullptr);
  return true;
}

void CInternalPageControl::AdoptDescription(CElement& description) {
  auto* source = dynamic_cast<CInternalPageControl*>(&description);
  if (!source) ThrowModuleError(errors::kErrStreamOverrun);
  // The description at the composite level, with the two property sets of each element
  // (the properties its page sends and takes as secured ones).
  const auto room = kAdoptBytesPerElement * static_cast<uint32_t>(1 + source->CountDescendants());
  const CByteBuffer bytes = SavedAtCompositeLevel(*source, room, 1u << CSerialOptions::kSavePropertySets);
  // A trial load first: bytes that do not read whole never reach the control.
  {
    CElementRef trial(new CCompositeControl(nullptr));
    auto* composite = static_cast<CCompositeControl*>(trial.Get());
    if (!composite->AfterCreate()) ThrowModuleError(errors::kErrOutOfMemory);
    LoadAtCompositeLevel(*composite, bytes, 1u << CSerialOptions::kLoadPropertySets);
    composite->RemoveAllChildren();
  }
  // What the control comes back to when the take-over fails half-way (memory running
  // out): its own state at the composite level, and its children kept aside as they are.
  const CByteBuffer before = SavedAtCompositeLevel(
      *this, kAdoptBytesPerElement,
      (1u << CSerialOptions::kSaveNoChildren) | (1u << CSerialOptions::kSavePropertySets));
  const uint32_t flagsBefore = m_nPageFlags;
  struct CKeptChildren {
    std::vector<CElement*> tab;
    ~CKeptChildren() {
      for (CElement* child : tab) child->Release();
    }
  } kept;
  kept.tab.reserve(static_cast<size_t>(GetChildCount()));
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    CElement* child = GetChild(i);
    child->AddRef();
    kept.tab.push_back(child);
  }
  // What the control keeps of itself.
  const std::u16string name = GetName();
  const std::string alias = GetAlias() ? GetAlias() : "";
  CValue caption;
  GetCaption(caption, false);
  const int32_t captionState = GetCaptionState();
  const int32_t state = m_nState;
  const int32_t mode = m_nMode;
  const int32_t x = m_nX, y = m_nY, width = m_nWidth, height = m_nHeight;
  const CBox margins = GetMargins(), borders = GetBorders(), paddings = GetPaddings();
  const uint32_t visible = m_nOptions & kOptionVisible;

  std::u16string originName;
  std::string originAlias;
  try {
    RemoveAllChildren();
    LoadAtCompositeLevel(*this, bytes, 1u << CSerialOptions::kLoadPropertySets);
    originName = GetName();
    originAlias = GetAlias() ? GetAlias() : "";
    SetName(name.c_str());
    SetAlias(alias.c_str());
    SetCaption(caption);
    SetCaptionState(captionState);
    m_nState = state;
    m_nMode = mode;
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
    StoreInnerBoxes(margins, borders, paddings);
    m_nOptions = (m_nOptions & ~kOptionVisible) | visible;
    SetOwnDataContext(source->HasOwnDataContext());
    RegisterInsideNames();
  } catch (...) {
    RemoveAllChildren();
    LoadAtCompositeLevel(*this, before,
                         (1u << CSerialOptions::kLoadSkipChildren) | (1u << CSerialOptions::kLoadPropertySets));
    m_nPageFlags = flagsBefore;
    for (CElement* child : kept.tab) AddChild(child, true);
    RegisterInsideNames();
    throw;
  }
  m_sOriginName.swap(originName);
  m_sOriginAlias.swap(originAlias);
}

void CInternalPageControl::RegisterInsideNames() {
  m_oNameIndex.Clear();
  IPageSite* page = GetPage();
  IPageAliases* aliases = page ? page->GetAliases() : nullptr;
  if (aliases) {
    // The page registers in alias mode 1 and enters each element in this control's
    // index, for the time the children register.
    CAliasRegistrationScope scope(aliases, kAliasModeMap, this);
    if (scope.Taken()) {
      for (int32_t i = 0; i < GetChildCount(); ++i) {
        if (CContainerElement* child = GetChild(i)->AsContainer()) child->RegisterSubElement(2, page);
      }
      return;
    }
  }
  // A page without an alias map: the names go straight into the index.
  std::vector<CElement*> inside;
  CCompositeControl::CollectChildren(inside, 0);
  for (CElement* element : inside) EnterAlias(nullptr, element);
}

// The index answers the elements inside by their names, which the code of the page they
// come from uses.
void CInternalPageControl::EnterAlias(const char* /*key*/, CElement* element) {
  if (element && element->GetName() && *element->GetName()) m_oNameIndex.Add(element);
}

IHostDataContext* CInternalPageControl::GetVisitedDataContext() {
  return HasOwnDataContext() ? m_pDataContext : nullptr;
}

IHostExecution* CInternalPageControl::HostedCodeContext() {
  CHostObjectHolder* holder = m_pHostedPage ? m_pHostedPage->GetContextHolder() : nullptr;
  if (holder && holder->GetObject()) return holder->GetObject();
  return GetOwnContext().GetObject();
}

void CInternalPageControl::AttachDataContext() {
  if (IsDescription() || !m_pHostedPage) return;
  DropDataContext();
  IHostDataContext* data = m_pHostedPage->GetDataContext();
  if (!data) return;
  IHostExecution* code = HostedCodeContext();
  try {
    if (HasOwnDataContext()) {
      // A context of its own: the host's copy for the code context, when it makes one.
      IPageEngineLink* link = PageEngineLinkOf(*this);
      data = link ? link->CopyDataContext(data, code) : nullptr;
      if (!data) return;
    } else {
      data->ShareWithCodeContext(code);
    }
  } catch (const CXError&) {
    return;
  } catch (const CXPropNomImplemente&) {
    return;
  }
  m_pDataContext = data;
  if (code) code->AddRef();
  m_pDataCodeContext = code;
}

void CInternalPageControl::DropDataContext() {
  IHostDataContext* data = std::exchange(m_pDataContext, nullptr);
  IHostExecution* code = std::exchange(m_pDataCodeContext, nullptr);
  if (data) data->DropCodeContext(code);
  if (code) code->Release();
}

void CInternalPageControl::OnContextAttached() {
  IPageSite* enclosing = EnclosingPageOf(*this);
  if (IsDescription() || !m_pHostedPage || !enclosing) return;
  if (m_bOptionWarningWaits && GetHostObject()) {
    m_bOptionWarningWaits = false;
    RaiseControlError(this, true, errors::kWarnPageOptionDiffers, enclosing->GetPageElement()->GetName(),
                      m_pHostedPage->GetName());
  }
  if (IPageEngineLink* link = PageEngineLinkOf(*this)) link->ApplyHostedPageRights(m_pHostedPage, this);
}

// ---- the element's operations --------------------------------------------------------------

void CInternalPageControl::Refresh(int32_t first, int32_t second) {
  if (!IsDescription()) {
    CXError error;
    if (!LoadHostedPage(&error) && !error.IsCleared()) throw _CXErrorModule31(error);
  }
  AttachDataContext();
  CCompositeControl::Refresh(first, second);
}

void CInternalPageControl::PrepareOutput(int32_t argument) {
  if (m_pHostedPage && !m_pDataContext) AttachDataContext();
  CCompositeControl::PrepareOutput(argument);
}

void CInternalPageControl::Detach(void* record) {
  DropDataContext();
  if (IPageEngineLink* link = PageEngineLinkOf(*this); link && m_pHostedPage && !HasHostFlag4()) {
    link->ResetHostedPage(m_pHostedPage);
  }
  CCompositeControl::Detach(record);
}

void CInternalPageControl::CollectChildren(std::vector<CElement*>& out, int32_t mode) {
  if (mode == kCollectNothingInside) return;
  CCompositeControl::CollectChildren(out, mode == kCollectInternalOwn ? kCollectNothingInside : mode);
}

void CInternalPageControl::RemoveAllChildren() {
  m_oNameIndex.Clear();
  CCompositeControl::RemoveAllChildren();
}

void CInternalPageControl::OnTreeChanged(CElement* changed, CElement* other) {
  CCompositeControl::OnTreeChanged(changed, other);
  if (!changed || other == this) {
    m_oNameIndex.Clear();
  } else {
    m_oNameIndex.Forget(changed);
  }
}

// ---- saved state -----------------------------------------------------------------------------

void CInternalPageControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CSerialOptions level = CSerialOptions::CopyForLevel(options, GetTypeCode());
  // The controls shown come back from the hosted page, not from the saved state.
  if (!IsDescription()) level.nBits |= 1u << CSerialOptions::kSaveNoChildren;
  CCompositeControl::SaveState(stream, level);
  if (level.nLevelType != -1) return;
  CRichBlockWriter block(stream, kInternalPageVersion);
  stream.WriteDword(static_cast<int32_t>(m_nPageFlags));
  stream.WriteTaggedUtf8(m_sPageName.c_str(), true);
  block.End();
}

void CInternalPageControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, GetTypeCode());
  if (level.nLevelType == -1 && IsDescriptionForm(level)) {
    LoadDescriptionForm(stream, level);
    return;
  }
  CCompositeControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  CRichBlockReader block(stream, kInternalPageOldestVersion, kInternalPageNewestVersion);
  const auto flags = static_cast<uint32_t>(stream.ReadDwordValue());
  std::u16string name;
  if (!stream.ReadText(name, kTextModeTaggedOrZero, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  block.End();
  m_nPageFlags = flags;
  m_sPageName = std::move(name);
}

// The page-description form: the plain control's levels, then the internal page's own
// fields, then the children of a description element.
void CInternalPageControl::LoadDescriptionForm(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  const int32_t version = stream.ReadBoundedInt(kInternalPageOldestVersion, kInternalPageNewestVersion);
  uint32_t flags = (stream.ReadDwordValue() & 1) ? kInternalPageDescription : 0;
  std::u16string name;
  if (!stream.ReadText(name, stream.GetDefaultTextMode(), 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  bool withLength = false;
  uint32_t end = 0;
  if (version >= 901) {
    if (stream.ReadDwordValue() & 1) flags |= kInternalPageOwnDataContext;
    const uint32_t at = stream.GetPosition();
    const auto length = static_cast<uint32_t>(stream.ReadDwordValue());
    if (length < 4 || length - 4 > stream.Remaining()) ThrowModuleError(errors::kErrStreamOverrun);
    end = at + length;
    withLength = true;
  }
  m_nPageFlags = flags;
  m_sPageName = std::move(name);
  if (IsDescription()) LoadChildren(stream, options);
  if (withLength) {
    if (stream.GetPosition() > end) ThrowModuleError(errors::kErrStreamOverrun);
    stream.Seek(end, kSeekFromStart);
  }
}

QZ_KIND_PROPERTY_TABLE(InternalPage, QZ_INTERNAL_PAGE_PROPERTIES)

}  // namespace qz
