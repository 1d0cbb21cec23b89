/*
 * Keeps what the kinds of control share: page link, plane membership, binding, value, position and
 * numbered property accessors. A value written through property 16 waits in m_oPendingValue until
 * PrepareOutput or RefreshValue hands it, through ApplyPendingValueGuarded, to the kind's
 * SetProperty1. OnOwnerChanged is the one place that joins a control to a page's list; it must run
 * after m_pOwner changes, and it also drops the cached plane answer. Seldom used parts are read
 * through ControlRareView, which allocates nothing, and written through ControlRare, which makes
 * them. Property setters typically check, convert, store and call NotifyPropertyChange last, so a
 * setter that throws announces no change.
 */
#include "controls/framework/control/Control.h"

#include <algorithm>
#include <memory>

#include "controls/framework/binding/HostBinding.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/ElementSite.h"
#include "controls/framework/element/FontProperties.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostQuery.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/PlaneState.h"
#include "controls/framework/facades/ControlFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/ElementObject.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

constexpr uint32_t kCodePage1252Control = 1252;
constexpr int32_t kSocialOffset = -5000;
constexpr uint32_t kOwnerChildrenResizable = 0x1;  // the owner's m_nOptions bit 0
constexpr uint32_t kPageOptions2Bit9 = 1u << 9;
constexpr int32_t kEventInitialisation = 12;
// Neither bit is kApplyNoChange (0x10000), so the output pass records a change for the page unless
// its own argument carries that flag.
constexpr int32_t kPrepareOutputApplyFlags = 0xC;

// Colour getters answer -1 for "no colour" and the transparent forms, and white for
// the other words above the 24-bit range.
int32_t ReduceColour(uint32_t colour) {
  // This test has to come before the range test: 0xFF000000 and 0xFFFFFFFF also lie above
  // 0x1000000 and would otherwise read as white. A plain 0x00FF8000 passes both tests and comes
  // out as 16744448.
  if (colour == CElement::kNoColour || colour == 0xFF000000u || colour == 0xFF000001u || colour == 0xFFFFFFFFu) {
    return -1;
  }
  if (colour >= 0x1000000u) return 0xFFFFFF;
  return static_cast<int32_t>(colour);
}

// The text is emptied first, so an empty value gives an empty text rather than what the caller's
// string held before. The conversion result is dropped: a value that cannot be converted raises
// nothing here.
void ValueAsWideText(const CValue& value, CRefString& out) {
  out.Empty();
  if (!value.IsEmpty()) static_cast<void>(CValue::CopyAsString(value, 0, nullptr, out));
}

// A decimal number of a list item; 0 for an item that is not one (skipped by the
// callers, which keep the positive numbers only). Saturates.
int32_t ParseListNumber(const char16_t* begin, const char16_t* end) {
  while (begin < end && (*begin == u' ' || *begin == u'\t')) ++begin;
  bool negative = false;
  // The increment steps past either sign, while the comparison is true for the minus alone. A lone
  // sign then leaves nothing to read and gives 0.
  if (begin < end && (*begin == u'-' || *begin == u'+')) negative = *begin++ == u'-';
  if (begin == end) return 0;
  int64_t number = 0;
  for (; begin < end; ++begin) {
    // A blank ends the number and what follows it is not looked at, so "12 x" reads as 12 while
    // "12x" reads as 0.
    if (*begin == u' ' || *begin == u'\t') break;
    if (*begin < u'0' || *begin > u'9') return 0;
    // The 64-bit product of at most INT32_MAX * 10 + 9 cannot overflow before it is cut back to
    // INT32_MAX. This also keeps the negation below in range: the lowest result is -INT32_MAX.
    number = std::min<int64_t>(number * 10 + (*begin - u'0'), INT32_MAX);
  }
  return negative ? -static_cast<int32_t>(number) : static_cast<int32_t>(number);
}

// Calls fn once per item, empty ones included, so the position of an item can matter to the
// caller: "3,,5" gives 3, 0, 5, a trailing comma gives a last 0, and an empty text gives a single
// 0. A null text gives no call.
template <typename Fn>
void ForEachListNumber(const char16_t* text, Fn&& fn) {
  if (!text) return;
  const char16_t* item = text;
  for (;;) {
    const char16_t* end = item;
    while (*end && *end != u',') ++end;
    fn(ParseListNumber(item, end));
    // Tested before stepping on, because end + 1 would lie past the terminator of the last item.
    if (!*end) break;
    item = end + 1;
  }
}

// The controls below a container (through containers that are not controls) learn
// that their page may have changed.
void TellControlsBelow(CContainerElement& container) {
  for (int32_t i = 0; i < container.GetChildCount(); ++i) {
    CContainerElement* child = container.GetChild(i)->AsContainer();
    if (!child) continue;
    // No descent below a control here: its own OnOwnerChanged calls TellControlsBelow when its
    // page did change.
    if (child->AsControl()) {
      child->OnOwnerChanged();
    } else {
      TellControlsBelow(*child);
    }
  }
}

}  // namespace

// upper_bound puts an equal number after those already there and keeps the list ascending, which
// the binary search in Contains depends on.
void CNumberList::Insert(int32_t number) {
  if (!m_pNumbers) m_pNumbers = std::make_unique<std::vector<int32_t>>();
  m_pNumbers->insert(std::upper_bound(m_pNumbers->begin(), m_pNumbers->end(), number), number);
}

bool CNumberList::Contains(int32_t number) const {
  return m_pNumbers && std::binary_search(m_pNumbers->begin(), m_pNumbers->end(), number);
}

// The reference points either to the list's own vector or to a shared empty one, so do not hold it
// across Insert or Clear.
const std::vector<int32_t>& CNumberList::Numbers() const {
  static const std::vector<int32_t> kNone;
  return m_pNumbers ? *m_pNumbers : kNone;
}

// Reading never makes the rare parts. A reference taken before they exist stays on the shared
// defaults, so take a new one after a call to ControlRare.
const CControl::CControlRare& CControl::ControlRareView() const {
  static const CControlRare kNone;
  return m_pControlRare ? *m_pControlRare : kNone;
}

// During construction a derived override cannot run, and the qualified call says so. The page's
// AddControl therefore receives a control whose derived part is not built yet.
CControl::CControl(CElement* owner, int32_t captionState) : CVisualElement(owner, captionState) {
  CControl::OnOwnerChanged();
}

CControl::~CControl() {
  // m_bListed is false once ForgetPage has run, so a page that went first is not touched here.
  if (m_bListed && m_pPage) m_pPage->RemoveControl(this);
  if (m_pControlRare) {
    // These three counted objects each hold one reference of this control. The refresh record is
    // not freed with them, since the table owns it.
    if (m_pControlRare->pInterfaceObject) m_pControlRare->pInterfaceObject->Release();
    if (m_pControlRare->pExternal) m_pControlRare->pExternal->Release();
    if (m_pControlRare->pHostPeer) m_pControlRare->pHostPeer->Release();
  }
}

CElementFacade* CControl::CreateFacade() {
  auto* facade = new CControlFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

int32_t CControl::IsInCurrentPlane() {
  // The answer is worked out once and then kept. Whatever changes the planes or the owner must put
  // the cache back to 0, as SetNumberListText, OnOwnerChanged and ForgetPlaneAnswer do.
  if (m_nInPlaneCache == 0) {
    bool inPlane = true;
    if (!m_tabPlanes.IsEmpty()) {
      inPlane = true;
    } else if (!m_pOwner || !m_pOwner->IsInCurrentPlane()) {
      inPlane = false;
    } else if (CPlaneState* planes = m_pOwner->GetPlaneState(); planes && planes->HasOption(1)) {
      // Reached when the owner is itself in the current plane and its plane state has option 1.
      // With plane 2 current, a control of plane 3 is in only if IsPlaneShown(3) says so; without
      // such a plane state it simply follows its owner.
      inPlane = m_nPlane == planes->GetPlane() || planes->IsPlaneShown(m_nPlane);
    }
    m_nInPlaneCache = inPlane ? 1 : 2;
  }
  return m_nInPlaneCache == 1;
}

int32_t CControl::IsUnicodeElement() {
  // With a text width of 0 the control counts as Unicode whatever its option; otherwise binding
  // flag 9, which SetProperty57 sets, decides.
  if (GetContextHolder()->GetTextWidth() != 0) return GetUnicodeOption();
  return 1;
}

uint32_t CControl::GetMemoryFootprint(int32_t unused) {
  // Read through the view, so that measuring a control does not allocate its rare parts. The texts
  // count two bytes per UTF-16 unit.
  const CControlRare& rare = ControlRareView();
  return CVisualElement::GetMemoryFootprint(unused) + 2 * static_cast<uint32_t>(rare.sBindingName.Length()) +
         2 * static_cast<uint32_t>(rare.sHtmlBefore.GetLength() + rare.sHtmlAfter.GetLength());
}

const uint16_t* CControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  static const uint16_t kStateOnly[1] = {static_cast<uint16_t>(kPropState)};
  count = 1;
  stride = sizeof(uint16_t);
  return kStateOnly;
}

void CControl::Refresh(int32_t first, int32_t second) {
  CVisualElement::Refresh(first, second);
  if (m_pBinding) m_pBinding->Prepare();
  // Needs the reset flag and at least one move flag. The initial flags, 9, are bits 0 and 3 and
  // hold none of these, so a control with untouched flags keeps its position.
  if ((m_nBindingFlags & kBindResetPosition) && (m_nBindingFlags & (kBindMayMoveX | kBindMayMoveY))) {
    std::vector<CElement*> descendants;
    CollectChildren(descendants, 0);
    int32_t offset = 0;
    for (CElement* element : descendants) {
      // One descendant of this type in state 2 is enough to place the whole control at -5000
      // instead of 0, on each axis whose move flag is set.
      if (element->AsControl() && element->GetTypeCode() == kTypeSocialNetwork && element->GetStateWord() == 2) {
        offset = kSocialOffset;
        break;
      }
    }
    if (m_nBindingFlags & kBindMayMoveX) m_nX = offset;
    if (m_nBindingFlags & kBindMayMoveY) m_nY = offset;
  }
  // The looper row adjustment (binding flags 1 or 8) belongs to the looper kind.
  m_nAbsX = m_nX;
  // Copied after the reset above, so properties 126 and 127 report the position this refresh
  // settled on.
  m_nAbsY = m_nY;
}

void CControl::PrepareOutput(int32_t argument) {
  CVisualElement::PrepareOutput(argument);
  // The variable is resolved before the pending value is applied, and the event helper is called
  // last, when the kind's setter has already had the value. Neither result stops the output.
  if (m_pBinding) static_cast<void>(m_pBinding->ResolveVariable(this, nullptr));
  static_cast<void>(ApplyPendingValueGuarded(argument | kPrepareOutputApplyFlags));
  if (m_pEventHelper) {
    if (CControlEventHelperBase* helper = m_pEventHelper->AsEventHelper()) helper->OnPrepareOutput();
  }
}

void CControl::Detach(void* record) {
  if (m_pControlRare && m_pControlRare->pInterfaceObject) {
    m_pControlRare->pInterfaceObject->Release();
    // Cleared because the destructor releases this pointer too; left in place, it would be
    // released twice.
    m_pControlRare->pInterfaceObject = nullptr;
  }
  if (m_pBinding) m_pBinding->ResetResolver();
  CVisualElement::Detach(record);
}

void CControl::OnOwnerChanged() {
  IPageSite* page = m_pOwner ? m_pOwner->GetPage() : nullptr;
  if (page != m_pPage) {
    // The old page must be left before m_pPage is overwritten, as no other link to it remains
    // afterwards.
    if (m_bListed && m_pPage) m_pPage->RemoveControl(this);
    m_bListed = false;
    m_pPage = page;
    m_pPageElement = page ? page->GetPageElement() : nullptr;
    // An internal part gets the page link but does not enter the page's list. m_bListed records
    // the difference, so RemoveControl is not called for a control that was never added.
    if (page && !(m_nFlags & kFlagInternalPart)) {
      page->AddControl(this);
      m_bListed = true;
    }
    // The controls below move with this one.
    TellControlsBelow(*this);
  }
  // Dropped even when the page stays the same, because a new owner on that page may be in another
  // plane.
  m_nInPlaneCache = 0;
}

void CControl::SetOwner(CElement* owner) {
  // The base call goes first: OnOwnerChanged finds the page through m_pOwner.
  CVisualElement::SetOwner(owner);
  OnOwnerChanged();
}

void CControl::ForgetPage(CElement* page) {
  // The link is dropped without calling RemoveControl, so the page is not called back. A null
  // argument or another page leaves the link alone.
  if (page && page == m_pPageElement) {
    m_pPage = nullptr;
    m_pPageElement = nullptr;
    m_bListed = false;
  }
  // Most controls have no children: nothing below them to tell.
  if (GetChildCount() != 0) CVisualElement::ForgetPage(page);
}

void CControl::RefreshValue(int32_t /*first*/, int32_t /*second*/) {
  // kApplyNoChange keeps this pass from recording a change of the value for the page.
  static_cast<void>(ApplyPendingValueGuarded(kApplyNoChange));
}

int32_t CControl::ApplyPendingValue(int32_t flags) {
  // The pending value is not cleared after use, so each later pass hands it to the setter again
  // until it is replaced. Answer 1 means there was a value, even if the kind has no setter for it.
  if (m_oPendingValue.IsEmpty()) return 0;
  try {
    SetProperty1(m_oPendingValue);
  } catch (const CXPropNomImplemente&) {
    // A kind without a value setter keeps its pending value.
  }
  if (!(flags & kApplyNoChange)) {
    IPageSite* page = nullptr;
    const CRefreshRecord* refresh = GetRefreshRecord();
    // While a table refresh is pending for the control, no separate change is recorded. Exceptions
    // other than the missing setter leave the method before this point.
    const bool refreshPending = refresh && refresh->bPending;
    if (!refreshPending && PageTracksChanges(page)) {
      page->RecordPropertyChange(this, CPropertyChange{kPropValue, {-1, -1, -1, -1, -1}});
    }
  }
  return 1;
}

int32_t CControl::ApplyPendingValueGuarded(int32_t flags) {
  // Puts back the previous flag rather than 0, so a nested call does not clear it for the outer
  // one. The destructor also runs when the setter throws.
  struct Restore {
    uint8_t& flag;
    uint8_t previous;
    ~Restore() { flag = previous; }
  } restore{m_bApplyingValue, m_bApplyingValue};
  m_bApplyingValue = 1;
  return ApplyPendingValue(flags);
}

// --- Binding ---

CControlBinding& CControl::Binding() {
  if (!m_pBinding) m_pBinding = std::make_unique<CControlBinding>();
  return *m_pBinding;
}

const char16_t* CControl::GetBindingText() const { return m_pBinding ? m_pBinding->GetBindingText() : u""; }

// This and the calls below go through Binding(), which makes the binding if there is none;
// GetBindingText only looks.
int32_t CControl::ResolveBinding(CXError* error) { return Binding().Resolve(this, error) ? 1 : 0; }

int32_t CControl::ApplyBindingText(const char16_t* text, CXError* error) {
  return Binding().ApplyBindingText(this, text, error);
}

int32_t CControl::ReadBoundValue(CXError* error) { return Binding().LoadElement(this, nullptr, error) ? 1 : 0; }

int32_t CControl::WriteBoundValue(CXError* error) { return Binding().StoreElement(this, error) ? 1 : 0; }

int32_t CControl::ReloadFromBinding(CXError* error) {
  // The order matters: the designed text is put back first, then its path is parsed if level 0
  // names no source, and only then is the control loaded.
  Binding().m_sBinding.Assign(Binding().m_sBindingSaved);
  if (Binding().Path().Level(0).m_sSource.IsEmpty()) static_cast<void>(Binding().ParsePath());
  // Gives the load an error object even when the caller passed none. The caller's own object is
  // written only on failure.
  CXError local;
  const bool loaded = Binding().LoadElement(this, nullptr, &local);
  if (!loaded && error) *error = local;
  return loaded ? 1 : 0;
}

IElementObject* CControl::GetHostPeer() {
  IElementObject* peer = ControlRareView().pHostPeer;
  if (!peer) {
    IHostBindingRuntime* runtime = GetBindingRuntime();
    if (!runtime) return nullptr;
    peer = runtime->CreatePeer(GetElementObject());
    if (!peer) return nullptr;
    // The reference that comes with the new peer is kept here and released by the destructor; the
    // AddRef below is the caller's. A failed creation is not remembered, so the next call tries
    // again.
    ControlRare().pHostPeer = peer;
  }
  peer->AddRef();
  return peer;
}

void CControl::SetProperty20(const CValue& value) {
  CRefString text;
  ValueAsWideText(value, text);
  CXError error;
  Binding().SetBindingText(this, text.GetText(), &error);
  // The throw comes before the container and the page are told, so a non-empty text with a syntax
  // error is announced to neither.
  if (error.GetId() == errors::kErrBindingSyntax && text.GetLength() > 0) ThrowModuleError(errors::kErrBindingSyntax, text.GetText());
  // The nearest container that repeats its controls once per row takes the control.
  for (CElement* owner = GetOwner(); owner; owner = owner->GetOwner()) {
    if (IElementSite* site = owner->GetBindingSite()) {
      site->OnControlBound(*this);
      break;
    }
  }
  NotifyPropertyChange(20);
}

void CControl::GetProperty20(CValue& result) { RequireRefOk(result.SetText(GetBindingText())); }

int32_t CControl::RunInitEvent() { return RunEventWithMode(this, kEventInitialisation, false, nullptr); }

CControl* CControl::MatchesBindingName(const char16_t* text) {
  const COwnedString& name = ControlRareView().sBindingName;
  // An empty binding name matches nothing, not even an empty text, so a control without a name is
  // not found by accident.
  return text && name.Length() > 0 && name.EqualsIgnoreCaseText(text) ? this : nullptr;
}

CRefreshRecord* CControl::ExchangeRefreshRecord(CRefreshRecord* record) {
  CRefreshRecord* previous = GetRefreshRecord();
  // Passing null to a control without rare parts makes none. The previous record is handed back so
  // that the caller can restore it; ownership does not move.
  if (m_pControlRare || record) ControlRare().pRefreshRecord = record;
  return previous;
}

void CControl::ReportToHost(const CXError& error) {
  if (IHostExecution* host = GetHostObject()) host->ReportError(error, nullptr);
}

void CControl::ReportWrappedError(CControl* control, bool flag, const char16_t* name, CXError* error,
                                  const CXError& inner) {
  constexpr int32_t kWrappedLevel = 0x40000004;
  // Whatever the wrapping itself throws ends in the catch below, so this can be called while
  // another error is being handled.
  try {
    CXError local;
    CXError& target = error ? *error : local;
    // Copied first because the error object passed in may be the inner error itself, whose message
    // is replaced further down. The same case is why CopyFrom is skipped for one and the same
    // object.
    COwnedString innerMessage(inner.GetMessage());
    if (&target != &inner) target.CopyFrom(inner);
    target.SetErrorKeepContext(gModuleErrorSource, flag ? errors::kErrWrappedProcedure : errors::kErrWrappedCall, name ? name : u"",
                               innerMessage.GetText());
    if (inner.GetSeverity() == kWrappedLevel) target.SetSeverity(kWrappedLevel);
    // With an error object given, reporting is left to the caller; doing both would show the error
    // twice.
    if (!error && control && inner.GetCode() != kCodeNotReportedAgain) control->ReportToHost(target);
  } catch (...) {
  }
}

int32_t CControl::SetBindingFlag(int32_t bit, bool on) {
  // A shift by a bit outside 0 to 31 is undefined, so such a number changes nothing and is merely
  // returned. Setting bit 9 on the initial flags turns 0x009 into 0x209.
  if (bit >= 0 && bit < 32) {
    const uint32_t mask = 1u << bit;
    m_nBindingFlags = on ? (m_nBindingFlags | mask) : (m_nBindingFlags & ~mask);
  }
  return bit;
}

uint64_t CControl::GetEffectiveStateBits(uint64_t mask) {
  mask &= GetStateBits();
  // A bit survives only if each control on the way up has it: mask 0x7 with own bits 0x6 and an
  // owner's 0x3 leaves 0x2. Owners that are not controls are passed over, and the page is asked
  // separately below.
  for (CElement* owner = m_pOwner; owner; owner = owner->GetOwner()) {
    if (CControl* control = owner->AsControl()) mask &= control->GetStateBits();
  }
  if (m_pPageElement) {
    if (CVisualElement* page = m_pPageElement->AsVisual()) mask &= page->GetStateBits();
  }
  return mask;
}

// A control without a page counts as having the bit set.
bool CControl::IsPageOptions2Bit9() { return !m_pPage || (m_pPage->GetOptions2() & kPageOptions2Bit9) != 0; }

void CControl::SetNumberListText(const char16_t* text) {
  m_nPlane = 1;
  m_tabPlanes.Clear();
  bool first = true;
  ForEachListNumber(text, [&](int32_t number) {
    const bool isFirst = first;
    // Cleared before the range test, so an invalid first item still uses up the first place: "x,4"
    // keeps plane 1 and lists 4 as an extra plane.
    first = false;
    if (number < 1) return;
    if (isFirst) {
      // The main plane is kept out of the extra list: "3,3,2" gives plane 3 with only 2 beside it.
      m_nPlane = number;
    } else if (number != m_nPlane) {
      m_tabPlanes.Insert(number);
    }
  });
  m_nInPlaneCache = 0;
}

void CControl::GetNumberListText(COwnedString& out) const {
  // The main plane comes first and the others ascending, so "3,5,2" reads back as "3,2,5".
  out.SetInt(m_nPlane);
  for (int32_t number : m_tabPlanes.Numbers()) {
    out.AppendChar(u',');
    out.AppendInt(number);
  }
}

void CControl::SetNumberList2Text(const char16_t* text) {
  CNumberList numbers;
  // Duplicates stay and the order is ascending: "4,0,2,4" is kept as 2, 4, 4 and reads back as
  // ",2,4,4". Setting that text again works, since the empty item before the first comma reads as
  // 0 and is dropped.
  ForEachListNumber(text, [&](int32_t number) {
    if (number >= 1) numbers.Insert(number);
  });
  KeepNumbers2(numbers);
}

void CControl::GetNumberList2Text(COwnedString& out) const {
  out.Set(nullptr);
  for (int32_t number : ControlRareView().tabNumbers2.Numbers()) {
    out.AppendChar(u',');
    out.AppendInt(number);
  }
}

// --- Layout checks and positions ---

void CControl::CheckLayoutChange(int32_t property, bool size, uint32_t permission) {
  // The permission flag of the property or host flag 4 allows the change at once. The owner's
  // resize option is consulted for sizes only, never for positions.
  if ((m_nBindingFlags & permission) || HasHostFlag4()) return;
  if (size) {
    CContainerElement* owner = m_pOwner ? m_pOwner->AsContainer() : nullptr;
    if (owner && (owner->GetOptions() & kOwnerChildrenResizable)) return;
  }
  COwnedString propertyName;
  LoadPropertyName(propertyName, property);
  COwnedString what;
  what.SetConcat(u"<", GetName(), u">..");
  what.Append(propertyName.GetText());
  // Either looper bit chooses the looper message; the change is refused in both cases.
  const bool inLooperRow = (m_nBindingFlags & (kBindLegacyPosition | kBindInLooperRow)) != 0;
  ThrowModuleError(inLooperRow ? errors::kErrMoveInLooper : errors::kErrMoveForbidden, what.GetText());
}

CVisualElement* CControl::VisualOwner() const { return m_pOwner ? m_pOwner->AsVisual() : nullptr; }

bool CControl::OwnerIsPageWithOffset(int32_t& offset) const {
  offset = 0;
  // The offset applies only to a control standing directly on the page, not to one inside another
  // container.
  return m_pOwner && m_pPage && m_pOwner == m_pPageElement && m_pPage->GetChildOffsetX(offset);
}

int32_t CControl::AdjustedXForGetter(int32_t x) const {
  int32_t offset = 0;
  // The exact reverse of SetProperty41. With a page offset of 20 and a left padding of 5, writing
  // 100 stores 100 + 20 - 5 = 115, and reading gives 115 - 20 + 5 = 100. Change both together.
  if (OwnerIsPageWithOffset(offset)) x -= offset;
  if (CVisualElement* owner = VisualOwner()) x += owner->GetPaddings().nLeft;
  return x;
}

int32_t CControl::AdjustedYForGetter(int32_t y) const {
  // The vertical axis has no page offset, so only the top padding is added, matching
  // SetProperty42.
  if (CVisualElement* owner = VisualOwner()) y += owner->GetPaddings().nTop;
  return y;
}

// --- Property accessors ---

void CControl::SetCaption(const CValue& value) {
  CRefString text;
  ValueAsWideText(value, text);
  if (HasHostFlag4() && text.GetLength() == 0 && m_nCaptionState != kCaptionPlain) return;
  RequireRefOk(m_oCaption.SetString(text));
  m_nCaptionState = kCaptionPlain;
}

int32_t CControl::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  // These kinds are answered by the visual level and never reach a painter.
  switch (query.GetKind()) {
    case kQueryCaption:
    case kQueryCloneEvents:
    case kQueryJsonValue:
    case kQueryJsonObject:
    case kQueryJsonManagerObject:
    case kQueryAnyChildVisible: return CVisualElement::QueryInfo(query, answer);
    default: break;
  }
  std::unique_ptr<CPainter> temporary;
  CPainter* painter = m_pPainter.get();
  if (HasHostFlag4()) {
    // Under host flag 4 the query goes to a painter made for this call, not to m_pPainter. The
    // unique_ptr keeps it alive until the answer is filled and then frees it.
    temporary.reset(CreatePainter(2));
    painter = temporary.get();
  }
  if (IPainterQuery* queries = painter ? painter->GetQueryInterface() : nullptr) {
    return queries->QueryInfo(&query, &answer);
  }
  return CVisualElement::QueryInfo(query, answer);
}

void CControl::SetProperty3(const CValue& value) {
  SetCaption(value);
  NotifyPropertyChange(kPropCaption);
}
void CControl::GetProperty3(CValue& result) { GetCaptionValue(result); }
// Property 17 is a second name for property 3, so a change made through it is announced as a
// caption change.
void CControl::SetProperty17(const CValue& value) { SetProperty3(value); }
void CControl::GetProperty17(CValue& result) { GetProperty3(result); }
void CControl::SetProperty96(const CValue& value) {
  // Qualified to get past CControl::SetCaption, which would store the text as a plain caption.
  CCaptionedElement::SetCaption(value);
  NotifyPropertyChange(96);
}
void CControl::GetProperty96(CValue& result) { GetCaption(result, true); }

void CControl::GetProperty2(CValue& result) { result.SetInt(GetReportedTypeNumber(GetTypeCode(), GetPageVersion())); }

void CControl::SetProperty5(const CValue& value) {
  // The check runs before the conversion, so a forbidden change fails whatever the value. The
  // current width is passed along because SetSize takes both dimensions.
  CheckLayoutChange(5, true, kBindMayResizeHeight);
  SetSize(GetWidth(), ValueToInteger(this, true, value));
  NotifyPropertyChange(5);
}
void CControl::GetProperty5(CValue& result) { result.SetInt(GetHeight()); }

void CControl::SetProperty6(const CValue& value) {
  CheckLayoutChange(6, true, kBindMayResizeWidth);
  SetSize(ValueToInteger(this, true, value), GetHeight());
  NotifyPropertyChange(6);
}
void CControl::GetProperty6(CValue& result) { result.SetInt(GetWidth()); }

void CControl::SetProperty10(const CValue& value) {
  SetTextColour(static_cast<uint32_t>(ValueToIntegerOrDefault(this, true, value, static_cast<int32_t>(m_nDefaultTextColour),
                                                              static_cast<int32_t>(kColourDefaultSelector))));
  NotifyPropertyChange(10);
}
void CControl::GetProperty10(CValue& result) {
  uint32_t colour = 0;
  GetTextColour(colour);
  // What is read can differ from the stored word: a stored 0x1000000 reads as 16777215.
  result.SetInt(ReduceColour(colour));
}

void CControl::SetProperty11(const CValue& value) {
  SetBackColour(static_cast<uint32_t>(ValueToIntegerOrDefault(this, true, value, static_cast<int32_t>(m_nDefaultBackColour),
                                                              static_cast<int32_t>(kColourDefaultSelector))));
  NotifyPropertyChange(11);
}
void CControl::GetProperty11(CValue& result) {
  uint32_t colour = 0;
  GetBackColour(colour);
  result.SetInt(ReduceColour(colour));
}

void CControl::SetProperty16(const CValue& value) {
  // The widening works on a copy, so the caller's value keeps its type. The value is only stored
  // here; the kind's setter sees it at the next apply.
  CValue copy(value);
  if (CValue::IsNarrowTextType(copy.GetTypeCode())) static_cast<void>(CValue::WidenTextKind(copy));
  m_oPendingValue.Assign(copy);
  NotifyPropertyChange(16);
}
void CControl::GetProperty16(CValue& result) {
  // The conversion to narrow text for a control that is not Unicode touches the result alone; the
  // pending value stays wide.
  result.Assign(m_oPendingValue);
  if (!IsUnicodeElement() && CValue::IsWideText(result.GetTypeCode()))
    static_cast<void>(CValue::ConvertToTextKind(0, 0, result));
}

void CControl::SetProperty18(const CValue& value) {
  SetVisible(value.GetAsBoolean(0) != 0, false);
  NotifyPropertyChange(kPropVisible);
}
void CControl::GetProperty18(CValue& result) { result.SetBoolean(IsVisible()); }

void CControl::SetProperty33(const CValue& value) {
  CRefString text;
  ValueAsWideText(value, text);
  SetGroups(text.GetLength() > 0 ? text.GetText() : nullptr);
  NotifyPropertyChange(kPropGroups);
}
void CControl::GetProperty33(CValue& result) { RequireRefOk(result.SetText(GetGroups())); }

void CControl::SetProperty35(const CValue& value) {
  CRefString text;
  ValueAsWideText(value, text);
  CRefBuffer alias;
  (void)alias.SetFromRefString(text, kCodePage1252Control);  // nothing converted: the empty alias
  SetAlias(alias.GetText());
  NotifyPropertyChange(kPropAlias);
}
void CControl::GetProperty35(CValue& result) { RequireRefOk(result.SetBufferFromText(m_sAlias.GetText())); }

void CControl::SetProperty41(const CValue& value) {
  CheckLayoutChange(41, false, kBindMayMoveX);
  int64_t x = ValueToInteger(this, true, value);
  int32_t offset = 0;
  if (OwnerIsPageWithOffset(offset)) x += offset;
  if (CVisualElement* owner = VisualOwner()) x -= owner->GetPaddings().nLeft;
  // Offset and padding are applied in 64 bits and the sum is clamped, so a value near the limits
  // stops at the limit instead of wrapping round.
  m_nX = static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
  NotifyPropertyChange(41);
}
void CControl::GetProperty41(CValue& result) { result.SetInt(AdjustedXForGetter(m_nX)); }

void CControl::SetProperty42(const CValue& value) {
  CheckLayoutChange(42, false, kBindMayMoveY);
  int64_t y = ValueToInteger(this, true, value);
  if (CVisualElement* owner = VisualOwner()) y -= owner->GetPaddings().nTop;
  m_nY = static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
  NotifyPropertyChange(42);
}
void CControl::GetProperty42(CValue& result) { result.SetInt(AdjustedYForGetter(m_nY)); }

void CControl::SetProperty44(const CValue& value) {
  ValueAsWideText(value, ControlRare().sHtmlBefore);
  NotifyPropertyChange(44);
}
void CControl::GetProperty44(CValue& result) { RequireRefOk(result.SetString(ControlRareView().sHtmlBefore)); }

void CControl::SetProperty45(const CValue& value) {
  ValueAsWideText(value, ControlRare().sHtmlAfter);
  NotifyPropertyChange(45);
}
void CControl::GetProperty45(CValue& result) { RequireRefOk(result.SetString(ControlRareView().sHtmlAfter)); }

CStyleRecord& CControl::FontStyleRecord() const {
  // The cast gives null both without a record and for a record of another class.
  // PropertyNotImplemented then throws, so callers need no null check.
  auto* record = dynamic_cast<CStyleRecord*>(GetStyleRecord());
  if (!record) PropertyNotImplemented();
  return *record;
}

void CControl::SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText, uint32_t colour) {
  FontStyleRecord().Frame().SetFont(font, sizeText, faceText);
  // kNoColour means that the text colour stays as it is. The style record is fetched first, so a
  // control without one throws before its colour changes.
  if (colour != kNoColour) SetTextColour(colour);
}

void CControl::GetFont(LOGFONTW& font, CRefString* sizeText, CRefString* faceText) {
  FontStyleRecord().Frame().Caption().Font().GetLogFont(&font, sizeText, faceText);
}

// P serves both as part of the method names and as the number given to the font helpers, so one
// line below makes a matching setter and getter.
#define QZ_CONTROL_FONT_PROPERTY(P)                    \
  void CControl::SetProperty##P(const CValue& value) { \
    SetFontProperty(*this, P, value);                  \
    NotifyPropertyChange(P);                           \
  }                                                    \
  void CControl::GetProperty##P(CValue& result) { GetFontProperty(*this, P, result); }
QZ_CONTROL_FONT_PROPERTY(46)
QZ_CONTROL_FONT_PROPERTY(47)
QZ_CONTROL_FONT_PROPERTY(48)
QZ_CONTROL_FONT_PROPERTY(49)
QZ_CONTROL_FONT_PROPERTY(50)
QZ_CONTROL_FONT_PROPERTY(51)
#undef QZ_CONTROL_FONT_PROPERTY

void CControl::SetProperty52(const CValue& value) {
  // Out of range values are clamped, not refused: 250 becomes 100 and -5 becomes 0.
  FontStyleRecord().Frame().SetOpacity(std::clamp(ValueToInteger(this, true, value), 0, kMaxOpacity));
  NotifyPropertyChange(52);
}
void CControl::GetProperty52(CValue& result) { result.SetInt(FontStyleRecord().Frame().GetOpacity()); }

void CControl::SetProperty53(const CValue& value) {
  CTextFrameStyle& frame = FontStyleRecord().Frame();
  // SetTextAlignment takes the vertical alignment first and sets both, so the one not being
  // changed is read back and passed again. Property 54 does the same with the roles swapped.
  frame.SetTextAlignment(frame.Caption().GetVAlign(), ValueToInteger(this, true, value));
  NotifyPropertyChange(53);
}
void CControl::GetProperty53(CValue& result) { result.SetInt(FontStyleRecord().Frame().Caption().GetHAlign()); }

void CControl::SetProperty54(const CValue& value) {
  CTextFrameStyle& frame = FontStyleRecord().Frame();
  frame.SetTextAlignment(ValueToInteger(this, true, value), frame.Caption().GetHAlign());
  NotifyPropertyChange(54);
}
void CControl::GetProperty54(CValue& result) { result.SetInt(FontStyleRecord().Frame().Caption().GetVAlign()); }

void CControl::SetProperty57(const CValue& value) {
  // Only an 8-bit host (or host flag 4) lets code choose the Unicode option.
  if (GetContextHolder()->GetTextWidth() == 0 && !HasHostFlag4()) return;
  // Bit 9 is kBindUnicode, the flag GetUnicodeOption reads.
  SetBindingFlag(9, value.GetAsBoolean(0) != 0);
  NotifyPropertyChange(57);
}
void CControl::GetProperty57(CValue& result) { result.SetBoolean(GetUnicodeOption()); }

void CControl::SetProperty83(const CValue& value) {
  m_nDndTo = ValueToInteger(this, true, value);
  NotifyPropertyChange(83);
}
void CControl::GetProperty83(CValue& result) { result.SetInt(m_nDndTo); }

void CControl::SetProperty84(const CValue& value) {
  m_nDndFrom = ValueToInteger(this, true, value);
  NotifyPropertyChange(84);
}
void CControl::GetProperty84(CValue& result) { result.SetInt(m_nDndFrom); }

void CControl::SetProperty113(const CValue& value) {
  CRefString text;
  ValueAsWideText(value, text);
  // An empty text clears an existing class but does not allocate the rare container parts just to
  // hold nothing.
  if (m_pContainerRare || text.GetLength() > 0) {
    ContainerRare().sHtmlClass.Set(text.GetLength() > 0 ? text.GetText() : nullptr);
  }
  NotifyPropertyChange(kPropHtmlClass);
}
void CControl::GetProperty113(CValue& result) { RequireRefOk(result.SetText(ContainerRareView().sHtmlClass.GetText())); }

void CControl::SetProperty116(const CValue& value) {
  // In states 4 and 5 the write is ignored; otherwise true gives state 0 and false state 1. The
  // change goes through SetProperty12 rather than straight into m_nState.
  if (m_nState == 4 || m_nState == 5) return;
  SetProperty12(CValue::CValueFromInt(value.GetAsBoolean(0) ? 0 : 1));
}
void CControl::GetProperty116(CValue& result) { result.SetBoolean(m_nState == 0); }

void CControl::SetProperty117(const CValue& value) {
  // State 1 is left alone here, so property 117 cannot undo what property 116 set. From the other
  // states true gives 4 and false gives 0.
  if (m_nState == 1) return;
  SetProperty12(CValue::CValueFromInt(value.GetAsBoolean(0) ? 4 : 0));
}
void CControl::GetProperty117(CValue& result) { result.SetBoolean(m_nState == 4); }

void CControl::SetProperty122(const CValue& value) {
  // A reference to the pointer itself, so the new value lands in the rare parts. The holder count
  // starts at 1 for this control.
  CValue*& shared = ContainerRare().pSharedValue;
  if (!shared) {
    shared = new CValue();
    shared->m_nHolders = 1;
  }
  // Assigned in place, so any other holder of the same value sees the new content as well.
  shared->Assign(value);
  NotifyPropertyChange(kPropBackImage);
}
void CControl::GetProperty122(CValue& result) {
  // Reading makes no shared value; without one the answer is an empty text.
  if (CValue* shared = GetSharedValue()) {
    result.Assign(*shared);
  } else {
    RequireRefOk(result.SetText(u""));
  }
}

void CControl::GetProperty124(CValue& result) { result.SetInt(m_nStateShown); }
void CControl::GetProperty125(CValue& result) { result.SetBoolean((m_nFlags & kFlagShownVisible) != 0); }
// Reads the copy that Refresh made, so after a write to property 41 it can differ from the
// position property 41 reports. Property 127 stands in the same relation to 42.
void CControl::GetProperty126(CValue& result) { result.SetInt(AdjustedXForGetter(m_nAbsX)); }
void CControl::GetProperty127(CValue& result) { result.SetInt(AdjustedYForGetter(m_nAbsY)); }

}  // namespace qz
