// The page's facade.
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/page/PageFacade.h"

#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "controls/basic/masks/DateTimeMask.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "drawing/styles/StyleRecord.h"
#include "engine/host/HostServices.h"
#include "engine/host/Languages.h"
#include "engine/PageEngine.h"
#include "engine/page/Page.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/XError.h"
#include "foundation/time/Date.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

// A text setter's copy: null gives the empty text.
void CopyPageText(std::u16string& target, const char16_t* text) { target.assign(text ? text : u""); }

// The other bits of the word keep their values, so callers can change one flag in a word that
// holds several.
uint32_t WithPageBit(uint32_t word, uint32_t bit, bool on) { return on ? (word | bit) : (word & ~bit); }

// RunOpening reads the open bit for its result but doesn't set it; the opening bit it sets itself
// and takes back when the opening fails.
constexpr uint32_t kPageFlagOpen = 1u << 0;
constexpr uint32_t kPageFlagOpening = 1u << 2;
constexpr uint32_t kPageFlag3 = 1u << 3;
constexpr uint32_t kPageFlag6 = 1u << 6;
constexpr uint32_t kPageFlag9 = 1u << 9;

// Element types whose opening the page runs: internal pages and templates.
bool IsOpenedWithPage(int32_t type) { return HasKindFlag(type, kKindOpenedWithPage); }

// The kind masks of the page's tree walks, by walk kind.
struct PageWalkMask {
  int32_t nKind;
  uint32_t nMask;
};
// Walk kinds 2 and 5 share a mask, as do 3 and 4. As bits, 15 is bits 0 to 3, 151 is bits 0, 1, 2,
// 4 and 7, and 239 is the low eight bits without bit 4. A kind that has no row here makes
// VisitElements return without a visit.
constexpr std::array<PageWalkMask, 5> kPageWalkMasks{{{1, 151}, {2, 239}, {3, 15}, {4, 15}, {5, 239}}};

// ---- deadline ------------------------------------------------------------------------------

// The deadline is kept as the 8-byte date-time form: the packed date word in the low
// half, the milliseconds of the day in the high half.
int64_t PackDeadline(uint32_t dateWord, uint32_t milliseconds) {
  // The milliseconds are widened before the shift, since shifting a 32-bit value by 32 is
  // undefined. Date word 5 with 1000 milliseconds gives 1000 * 2^32 + 5.
  return static_cast<int64_t>((uint64_t{milliseconds} << 32) | dateWord);
}
// Drops the time of day, so the deadline status is counted in whole days.
CDate DeadlineDate(int64_t deadline) {
  CDate date;
  date.SetWord(static_cast<uint32_t>(static_cast<uint64_t>(deadline) & 0xFFFFFFFFu));
  return date;
}

// The date of a date-time value or of a date text (YYYYMMDD...); false for any other value.
bool DateOfValue(const CValue& value, CDate& out) {
  if (value.IsNull()) return false;
  if (value.GetTypeCode() == kTypeDateTime) {
    // The date word is the first four bytes of the payload; memcpy reads it without assuming
    // alignment, and the milliseconds behind it are ignored.
    uint32_t word = 0;
    std::memcpy(&word, value.GetPayload(), sizeof word);
    out.SetWord(word);
    return out.IsValid();
  }
  // The type is checked first so that a number, for instance, isn't turned into text and then read
  // as a date. A nonzero result of CopyAsString counts as failure.
  if (!CValue::IsTextType(value.GetTypeCode())) return false;
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != 0) return false;
  return out.SetFromText(std::u16string_view(text.GetText()));
}

// The warning windows, in the order they are tried: flag bit, days before the deadline.
struct DeadlineWindow {
  uint32_t nFlag;
  int32_t nDays;
};
// Ordered from the narrowest window to the widest, because GetDeadlineStatus stops at the first
// enabled window that contains the current day. The widest is 30 days, so the -100 used for a
// missing date lies outside every window; a wider row must keep that true.
constexpr std::array<DeadlineWindow, 4> kDeadlineWindows{{{0x1, 1}, {0x2, 3}, {0x4, 7}, {0x8, 30}}};

// A missing current date counts as this many days from the deadline.
constexpr int32_t kDaysWithoutCurrentDate = -100;

// The date as the stored text of a date mask (YYYYMMDD).
std::u16string StoredDateText(const CDate& date) {
  // The buffer has no terminating zero, so the string is built with an explicit length of 8. 5
  // March 2024 becomes 20240305.
  char16_t digits[8];
  WriteDecimalDigits(digits, date.m_nYear, 4);
  WriteDecimalDigits(digits + 4, date.m_nMonth, 2);
  WriteDecimalDigits(digits + 6, date.m_nDay, 2);
  return std::u16string(digits, 8);
}

}  // namespace

// Creates the set on first use and returns the same one afterwards. Without an image cache it
// returns null and stores nothing, so a later call tries again. The page owns the set through its
// unique pointer; callers must not delete it.
CImageInfoPageClient* CPage::GetImageSet() {
  if (!m_pImageSet) {
    CImageInfoCache* cache = BrowserServicesOf(this).GetImageInfoCache();
    if (!cache) return nullptr;
    m_pImageSet = std::make_unique<CImageInfoPageClient>(cache, &m_oImageCaller);
  }
  return m_pImageSet.get();
}

void CPage::CImageCaller::ReportError(const CXError& error) { ReportPreparedError(&m_page, error); }

void CPage::CImageCaller::GetDirectory(CRefString& out) { GetSiteFolder(false, nullptr, out); }

// ---- the facade ---------------------------------------------------------------------------

CElementFacade* CPage::CreateFacade() {
  auto* facade = new CPageFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// The page is held by reference beside the base class, which gives the methods below access to
// CPage members without a cast. The facade must not be used after its page is gone.
CPageFacade::CPageFacade(CPage& page) : CControlFacade(page), m_page(page) {}

// Like its neighbours, this method is noexcept: an exception that left it would end the process,
// which is why the work runs inside GuardedEntry. A null output makes the call do nothing.
void CPageFacade::SaveToBuffer(CByteBuffer* output) noexcept {
  if (output) GuardedEntry([&] { m_page.SaveToBuffer(*output); });
}

// Returns 1 once the load has run to its end without an exception, and 0 for a null buffer. The
// result says nothing more about what was loaded.
int32_t CPageFacade::RestoreFromBuffer(const CByteBuffer* buffer, void* context) noexcept {
  if (!buffer) return 0;
  return GuardedEntry<int32_t>(0, [&] {
    m_page.LoadFromBuffer(buffer->GetData(), static_cast<size_t>(buffer->GetSize()), false, context);
    return 1;
  });
}

void CPageFacade::SetStyleWord(int32_t word) noexcept {
  GuardedEntry([&] {
    // A missing style record, or one of another class, makes the cast null and the word is dropped
    // silently.
    if (auto* style = dynamic_cast<CStyleRecord*>(m_page.GetStyleRecord())) style->SetExtraWord(word);
  });
}

int32_t CPageFacade::SetOption(int32_t bit, int32_t on) noexcept {
  return GuardedEntry([&] { return m_page.SetOption(bit, on != 0); });
}

int32_t CPageFacade::HasOption(int32_t bit) noexcept {
  return GuardedEntry([&] { return m_page.HasOption(bit) ? 1 : 0; });
}

void CPageFacade::AddGroupName(const char16_t* name) noexcept {
  GuardedEntry([&] { m_page.AddGroupName(name); });
}

void CPageFacade::RemoveGroupName(const char16_t* name) noexcept {
  GuardedEntry([&] { m_page.RemoveGroupName(name); });
}

void CPageFacade::RenameGroupName(const char16_t* oldName, const char16_t* newName) noexcept {
  GuardedEntry([&] { m_page.RenameGroupName(oldName, newName); });
}

const char16_t* CPageFacade::GetGroupName(int32_t i) noexcept {
  return GuardedEntry<const char16_t*>(nullptr, [&] { return m_page.GetGroupName(i); });
}

int32_t CPageFacade::HasGroupName(const char16_t* name) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_page.HasGroupName(name) ? 1 : 0; });
}

void CPageFacade::CopyStateTo(CElementFacade* other) noexcept {
  GuardedEntry([&] {
    // The cast filters out facades of elements that aren't pages, and the comparison keeps a page
    // from being copied onto itself. In these cases, and for a null facade, nothing is copied.
    auto* target = other ? dynamic_cast<CPage*>(&other->GetElement()) : nullptr;
    if (target && target != &m_page) GuardedEntry([&] { m_page.CopyStateTo(*target); });
  });
}

// Sets the bit without a guard, since a plain bit operation can't throw. There is no matching way
// to clear it in this facade, unlike SetFlag9.
void CPageFacade::SetFlag3() noexcept { m_page.m_nPageFlags |= kPageFlag3; }

uint8_t CPageFacade::IsOpen() noexcept { return (m_page.m_nPageFlags & kPageFlagOpen) != 0 ? 1 : 0; }

void CPageFacade::SetHostWord(int32_t word) noexcept {
  GuardedEntry([&] { m_page.Settings().m_nHostWord = word; });
}

int32_t CPageFacade::GetHostWord() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_nHostWord; });
}

int32_t CPageFacade::Close() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_page.Close(nullptr, 0, 1) ? 1 : 0; });
}

// Hands out the page's own object, not a copy, so changes made through the pointer change the
// page.
CUrlParts* CPageFacade::GetTarget() noexcept {
  return GuardedEntry([&] { return &m_page.Target(); });
}

int32_t CPageFacade::ApplyPostedJson(const char* text, CValue* value, CXError* error) noexcept {
  return GuardedEntry(0, error, [&] { return m_page.ApplyPostedJson(text, value, error); });
}

void CPageFacade::SetFrameList(const char16_t* text) noexcept {
  GuardedEntry([&] { CopyPageText(m_page.Settings().m_sFrameList, text); });
}

// The pointer leads into the string held by the settings. A later SetFrameList can make it stale,
// so a caller that needs the text for longer must copy it. The same holds for the other text
// getters below that return c_str().
const char16_t* CPageFacade::GetFrameList() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_sFrameList.c_str(); });
}

void CPageFacade::SetPlaneOption0(int32_t on) noexcept {
  GuardedEntry([&] {
    // Reads the current options and writes them back with bit 0 changed, so that bit 1, which
    // SetPlaneOption1 handles the same way, survives.
    CPlaneState& plane = m_page.m_oPlaneState;
    plane.SetOptions(WithPageBit(plane.GetOptions(), 1u << 0, on != 0));
  });
}

int32_t CPageFacade::GetPlaneOption0() noexcept {
  return GuardedEntry([&] { return m_page.m_oPlaneState.HasOption(0) ? 1 : 0; });
}

CElementFacade* CPageFacade::FindElementFacade(const char* name) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    CElement* element = m_page.FindElementByName(name, true);
    return element ? element->GetFacade() : nullptr;
  });
}

// Opens the parts in element order, then fires the page's own event. The first error stops the run
// and gives 0. The result otherwise mirrors the page's open bit, so 0 can also be returned without
// an error being recorded.
uint8_t CPageFacade::RunOpening(CXError* context) noexcept {
  return GuardedEntry<uint8_t>(uint8_t{}, context, [&]() -> uint8_t {
    CPage& page = m_page;
    CXError local;
    // A caller may pass no error object; the local one then takes its place, so the checks after
    // each step still see failures.
    CXError* error = context ? context : &local;
    auto failed = [&] {
      page.m_nPageFlags &= ~kPageFlagOpening;
      return uint8_t{0};
    };
    try {
      page.m_nPageFlags |= kPageFlagOpening;
      // Works on a copy of the list, because code run by an opening may change the page's elements
      // and would invalidate the iteration. The copy holds plain pointers and doesn't keep the
      // elements alive.
      const std::vector<CElement*> elements = page.Elements();
      for (CElement* element : elements) {
        if (!IsOpenedWithPage(element->GetTypeCode())) continue;
        if (auto* part = dynamic_cast<IPageOpeningPart*>(element)) part->RunOpening(error);
        // Checked even when the element has no opening part, so an error already present in the
        // caller's object also ends the run here.
        if (!error->IsCleared()) return failed();
        // An opening may leave the page inactive. The remaining parts are then skipped, but the
        // event below still runs.
        if (!page.IsActive()) break;
      }
      RunEvent(&page, 0, page.GetRunMode(), error);
    } catch (...) {
      // Caught here and not left to the outer guard, so that the opening bit is cleared as well as
      // the failure recorded.
      RecordEntryFailure(error);
      return failed();
    }
    if (!error->IsCleared()) return failed();
    return (page.m_nPageFlags & kPageFlagOpen) != 0 ? 1 : 0;
  });
}

int32_t CPageFacade::RunLoadEvents(CXError* error) noexcept {
  return GuardedEntry(0, error, [&] {
    // The page method isn't given the error object; it goes to the guard alone. Reaching the end
    // gives 1.
    m_page.RunLoadEvents(nullptr, false);
    return 1;
  });
}

const char16_t* CPageFacade::GetParamName() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_sParamName.c_str(); });
}

const char16_t* CPageFacade::GetParamValue() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_sParamValue.c_str(); });
}

int32_t CPageFacade::ReadBoundValues(const char16_t* name, CXError* error) noexcept {
  return GuardedEntry(0, error, [&] { return m_page.ReadBoundValues(name, error) ? 1 : 0; });
}

CElementFacade* CPageFacade::FindTableFacade(const char16_t* text) noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    CElement* table = m_page.FindTableByText(text);
    return table ? table->GetFacade() : nullptr;
  });
}

void CPageFacade::SetHostTextB(const char16_t* text) noexcept {
  GuardedEntry([&] { CopyPageText(m_page.Settings().m_sHostTextB, text); });
}

const char16_t* CPageFacade::GetHostTextB() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_sHostTextB.c_str(); });
}

int32_t CPageFacade::GetElementCount() noexcept {
  return GuardedEntry([&] { return static_cast<int32_t>(m_page.Elements().size()); });
}

CElementFacade* CPageFacade::GetElementFacade(int32_t i) noexcept {
  return GuardedEntry([&]() -> CElementFacade* {
    const CElementList& elements = m_page.Elements();
    // The negative test comes before the cast, which would turn -1 into a huge unsigned index. An
    // empty slot in the list gives null, just like an index out of range.
    if (i < 0 || static_cast<size_t>(i) >= elements.size() || !elements[static_cast<size_t>(i)]) return nullptr;
    return elements[static_cast<size_t>(i)]->GetFacade();
  });
}

// Gives direct access to the page's word: the caller reads and writes its bits in place, with no
// setter to notice the change.
uint32_t* CPageFacade::GetOptions2() noexcept { return &m_page.m_nOptions2; }

void CPageFacade::SetPlaneOption1(int32_t on) noexcept {
  GuardedEntry([&] {
    CPlaneState& plane = m_page.m_oPlaneState;
    plane.SetOptions(WithPageBit(plane.GetOptions(), 1u << 1, on != 0));
  });
}

int32_t CPageFacade::GetPlaneOption1() noexcept {
  return GuardedEntry([&] { return m_page.m_oPlaneState.HasOption(1) ? 1 : 0; });
}

void CPageFacade::SetVirtualPath(const char16_t* text) noexcept {
  GuardedEntry([&] { CopyPageText(m_page.Settings().m_sVirtualPath, text); });
}

const char16_t* CPageFacade::GetVirtualPath() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_sVirtualPath.c_str(); });
}

// Runs two passes over the controls, with the order prepared between them. An inactive page counts
// as success and runs neither pass. The first control that refuses ends the call with 0, so later
// controls, and possibly the whole second pass, are left out.
int32_t CPageFacade::PrepareOutputPasses(int32_t /*ignored*/, int32_t a, int32_t b) noexcept {
  return GuardedEntry([&]() -> int32_t {
    if (!m_page.IsActive()) return 1;
    return GuardedEntry<int32_t>(0, [&] {
      // One snapshot serves both passes: an element added during the first pass gets neither, and
      // changes to the list don't disturb the loops.
      const std::vector<CElement*> elements = m_page.Elements();
      for (CElement* element : elements) {
        CControl* control = element->AsControl();
        if (control && !control->OnOutputPass1(b)) return 0;
      }
      // Stands after the first pass so that an order made dirty by it is prepared before the
      // second begins. Page option bit 6 switches this step off.
      if (!(m_page.m_nPageOptions & (1u << 6)) && m_page.m_bOrderDirty) m_page.PrepareOrder();
      for (CElement* element : elements) {
        CControl* control = element->AsControl();
        if (control && !control->OnOutputPass2(a, b)) return 0;
      }
      return 1;
    });
  });
}

void CPageFacade::BeginRequestTracking() noexcept {
  GuardedEntry([&] { m_page.BeginRequestTracking(); });
}

int32_t CPageFacade::WriteRequestAnswer(void* request, void* output) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_page.WriteRequestAnswer(1, nullptr, request, output); });
}

void CPageFacade::EndRequestTracking() noexcept {
  GuardedEntry([&] { m_page.EndRequestTracking(); });
}

void* CPageFacade::GetImageSet() noexcept {
  return GuardedEntry([&] { return m_page.GetImageSet(); });
}

void CPageFacade::ClearRegisteredHostObjects() noexcept {
  GuardedEntry([&] { m_page.ClearRegisteredHostObjects(); });
}

// Delivers two settings at once: the host page value as the result and the load mode through the
// pointer, which may be null.
int32_t CPageFacade::GetLoadWords(int32_t* loadMode) noexcept {
  return GuardedEntry([&]() -> int32_t {
    if (loadMode) *loadMode = m_page.Settings().m_nLoadMode;
    return m_page.Settings().m_nHostPageValue;
  });
}

// Returns the page's own record, or null if there is none, in which case the caller's record stays
// untouched. The copy is optional.
const CPage::CLinkRecord* CPageFacade::GetLinkRecord(CPage::CLinkRecord* out) noexcept {
  return GuardedEntry<const CPage::CLinkRecord*>(nullptr, [&] {
    const CPage::CLinkRecord* record = m_page.GetLinkRecord();
    if (record && out) {
      *out = *record;
      // After the plain copy, pszText would still point into the text of the page's record. It is
      // aimed at the copy's own string, so the copy stays usable when the page's record changes.
      // Copying the result again needs the same step.
      out->pszText = out->sText.c_str();
    }
    return record;
  });
}

int32_t CPageFacade::GetStateWord() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_page.GetStateWord(); });
}

void CPageFacade::SetLayoutMode(int32_t mode) noexcept {
  GuardedEntry([&] { m_page.Settings().m_nLayoutMode = mode; });
}

int32_t CPageFacade::GetLayoutMode() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_nLayoutMode; });
}

uint8_t CPageFacade::GetFlag6() noexcept { return (m_page.m_nPageFlags & kPageFlag6) != 0 ? 1 : 0; }

void CPageFacade::SetRightsPages(const char16_t* text) noexcept {
  GuardedEntry([&] { CopyPageText(m_page.Settings().m_sRightsPages, text); });
}

const char16_t* CPageFacade::GetRightsPages() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_sRightsPages.c_str(); });
}

int32_t CPageFacade::IsUnicodePage() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_page.IsUnicodeElement() ? 1 : 0; });
}

const char16_t* CPageFacade::GetLoadedDescription() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_sLoadedDescription.c_str(); });
}

// The slot is the buffer inside the settings, so what a caller writes to it becomes part of the
// page's settings.
CByteBuffer* CPageFacade::GetDescriptionSlot() noexcept {
  return GuardedEntry([&] { return &m_page.Settings().m_oDescriptionSlot; });
}

IRegisteredHostObject* CPageFacade::RegisterHostObject(IRegisteredHostObject* object, CElementFacade* element,
                                                       int32_t mode) noexcept {
  // Tested first because the element is reached through the facade's reference below. The object
  // itself is passed on unchecked.
  if (!element) return nullptr;
  return GuardedEntry<IRegisteredHostObject*>(
      nullptr, [&] { return m_page.RegisterHostObject(object, &element->GetElement(), mode); });
}

void CPageFacade::SetFlag9(int32_t on) noexcept {
  GuardedEntry([&] {
    m_page.m_nPageFlags = WithPageBit(m_page.m_nPageFlags, kPageFlag9, on != 0);
    // Keeps the engine's copy in step with the page's bit; code that changes the bit directly
    // would bypass this. The engine receives the number as given, not reduced to 0 or 1, and may
    // be absent.
    if (CPageEngine* manager = GetPageEngine()) manager->SetPageFlagCopy(on);
  });
}

// Null, an empty value or a value of another type resets the deadline to 0, which means no
// deadline. Date texts aren't accepted here, although GetDeadlineStatus takes them for the current
// date.
void CPageFacade::SetDeadline(const CValue* value) noexcept {
  GuardedEntry([&] {
    int64_t deadline = 0;
    if (value && !value->IsNull() && value->GetTypeCode() == kTypeDateTime) {
      uint32_t words[2] = {};
      // Copies both halves of the date-time payload: the date word first, then the milliseconds of
      // the day.
      std::memcpy(words, value->GetPayload(), sizeof words);
      deadline = PackDeadline(words[0], words[1]);
    }
    m_page.Settings().m_llDeadline = deadline;
  });
}

// Splits the stored number back into the two words that SetDeadline packed. An unset deadline
// comes back as a date-time of two zero words, not as a null value.
void CPageFacade::GetDeadline(CValue* value) noexcept {
  GuardedEntry([&] {
    if (!value) return;
    const auto deadline = static_cast<uint64_t>(m_page.Settings().m_llDeadline);
    GuardedEntry([&] {
      value->SetDateTime(static_cast<uint32_t>(deadline & 0xFFFFFFFFu), static_cast<uint32_t>(deadline >> 32));
    });
  });
}

void CPageFacade::SetDeadlineText1(const char16_t* text) noexcept {
  GuardedEntry([&] { CopyPageText(m_page.Settings().m_sDeadlineText1, text); });
}

const char16_t* CPageFacade::GetDeadlineText1() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_sDeadlineText1.c_str(); });
}

void CPageFacade::SetDeadlineText2(const char16_t* text) noexcept {
  GuardedEntry([&] { CopyPageText(m_page.Settings().m_sDeadlineText2, text); });
}

const char16_t* CPageFacade::GetDeadlineText2() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_sDeadlineText2.c_str(); });
}

void CPageFacade::SetDeadlineFlags(int32_t mask, int32_t on) noexcept {
  GuardedEntry([&] {
    // The mask may name several flags at once; the bits outside it are kept.
    int32_t& flags = m_page.Settings().m_nDeadlineFlags;
    flags = on ? (flags | mask) : (flags & ~mask);
  });
}

// Requires the whole mask: with flags 0x3, mask 0x5 gives 0 because 0x4 is missing. A mask of 0
// gives 1.
int32_t CPageFacade::HasDeadlineFlags(int32_t mask) noexcept {
  return GuardedEntry([&]() -> int32_t { return (m_page.Settings().m_nDeadlineFlags & mask) == mask ? 1 : 0; });
}

int32_t CPageFacade::GetDeadlineFlags() noexcept {
  return GuardedEntry([&] { return m_page.Settings().m_nDeadlineFlags; });
}

// Counts days relative to the deadline: negative before it, 0 on the day itself, positive after
// it. From 0 on, the deadline is reached whatever the flags say; before it, an enabled warning
// window must contain the day. Text is written only when the status is something other than none.
int32_t CPageFacade::GetDeadlineStatus(const CValue* current, IOutText* out) noexcept {
  return GuardedEntry([&]() -> int32_t {
    const int64_t deadline = m_page.Settings().m_llDeadline;
    if (deadline == 0) return kDeadlineNone;
    const CDate deadlineDate = DeadlineDate(deadline);
    int32_t days = kDaysWithoutCurrentDate;
    CDate today;
    // The fallback is set again on a failed count, because the call may already have written to
    // days. An unreadable current date therefore ends in no status, even if the deadline has
    // passed.
    if (current && DateOfValue(*current, today) && !DaysBetween(today, deadlineDate, days)) {
      days = kDaysWithoutCurrentDate;
    }
    int32_t status = kDeadlineReached;
    if (days < 0) {
      status = kDeadlineNone;
      const auto flags = static_cast<uint32_t>(m_page.Settings().m_nDeadlineFlags);
      for (const DeadlineWindow& window : kDeadlineWindows) {
        // Three days before the deadline, days is -3. With flag 0x2 set the 3-day window matches
        // exactly and gives the window start. With 0x4 alone, -3 isn't below -7 and differs from
        // it, so the day lies within the window.
        if ((flags & window.nFlag) == 0 || days < -window.nDays) continue;
        status = days == -window.nDays ? kDeadlineWindowStart : kDeadlineWithinWindow;
        break;
      }
      // Leaves before the output is touched, so a caller must not read the text when no status is
      // reported.
      if (status == kDeadlineNone) return kDeadlineNone;
    }
    if (out) {
      GuardedEntry([&] {
        std::u16string text;
        // An invalid stored date still sets the output, to an empty text, and the status is
        // returned unchanged.
        if (deadlineDate.IsValid()) {
          CDateTimeMask mask(kUseSystemMask, true);
          mask.FormatValue(StoredDateText(deadlineDate), text, &m_page);
        }
        out->SetText(text.c_str(), static_cast<int32_t>(text.size()));
      });
    }
    return status;
  });
}

void CPageFacade::GetFullName(IOutText* out, IPageNameContext* context) noexcept {
  if (!out) return;
  GuardedEntry([&] {
    // A null context and a null or empty prefix are treated alike: the plain page name without a
    // dot. Prefix "a" and name "b" give "a.b".
    const char16_t* prefix = context ? context->GetNamePrefix() : nullptr;
    std::u16string name;
    if (prefix && *prefix) {
      name = prefix;
      name += u'.';
    }
    name += m_page.GetName();
    out->SetText(name.c_str(), static_cast<int32_t>(name.size()));
  });
}

void CPageFacade::VisitElements(IElementVisitor* visitor, int32_t walkKind) noexcept {
  if (!visitor) return;
  for (const PageWalkMask& walk : kPageWalkMasks) {
    // The kinds in the table are distinct, so the first match is the whole job and the loop
    // returns after it.
    if (walk.nKind != walkKind) continue;
    GuardedEntry([&] {
      CElementVisitHelper helper(*visitor, {walk.nMask});
      helper.VisitRoot(&m_page);
    });
    return;
  }
}

void CPageFacade::SetHostTextC(const char16_t* text) noexcept {
  GuardedEntry([&] { CopyPageText(m_page.Settings().m_sHostTextC, text); });
}

void CPageFacade::SetHostRef(IHostCountedObject* object) noexcept {
  GuardedEntry([&] { m_page.SetHostRef(object); });
}

}  // namespace qz
