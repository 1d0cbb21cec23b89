/*
 * Implements language functions for banners, shade colours, word lists held in a property, pauses,
 * popups and the request's level. The exported functions at the end only unpack arguments and pass
 * them to a helper in the unnamed namespace, which does the work. Helpers report trouble through
 * the call's error object, and the functions return 0 either way; results travel through
 * HandBackInteger. Popup and level calls look up the current request afresh each time and send it
 * nothing when there is none.
 */
#include "functions/PaneFunctions.h"

#include <string>
#include <thread>
#include <vector>

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/panes/PaneListControl.h"
#include "controls/rich/popup/PopupControl.h"
#include "engine/host/HostServices.h"
#include "engine/PageEngine.h"
#include "engine/ThreadId.h"
#include "engine/page/Page.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/Clock.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "functions/ListCallSupport.h"

namespace qz {

// One row per colour index (from 0), one column per shade (1 to 3); the entries are palette
// numbers, not colours. Index 4 with shade 2 gives row {8, 9, 28} and so number 9. The numbers 0
// to 122 occur once each but in no regular order, so they can't be computed from the index.
// std::array fills missing rows with zeros, so raising kShadeColourCount without adding rows would
// silently yield palette number 0.
const std::array<std::array<int32_t, 3>, kShadeColourCount> gstShadeColourTable = {{
    {0, 21, 22},    {1, 23, 24},    {2, 4, 25},     {3, 5, 26},     {8, 9, 28},     {35, 36, 37},
    {38, 39, 40},   {29, 30, 31},   {32, 33, 34},   {6, 7, 27},     {41, 42, 43},   {10, 19, 44},
    {18, 45, 46},   {20, 56, 57},   {13, 15, 64},   {65, 66, 67},   {58, 59, 60},   {61, 62, 63},
    {11, 47, 48},   {12, 49, 50},   {14, 51, 52},   {53, 54, 55},   {16, 17, 68},   {69, 70, 71},
    {72, 73, 74},   {81, 82, 83},   {84, 85, 86},   {75, 76, 77},   {78, 79, 80},   {87, 88, 89},
    {90, 91, 92},   {93, 94, 95},   {96, 97, 98},   {99, 100, 101}, {102, 103, 104}, {105, 106, 107},
    {108, 109, 110}, {111, 112, 113}, {114, 115, 116}, {117, 118, 119}, {120, 121, 122},
}};

namespace {

// The display-name message of the banner's kind.
constexpr int32_t kMsgBanner = 9098;

// Commands of a banner.
constexpr int32_t kBannerStart = 0;
constexpr int32_t kBannerStop = 3;
constexpr int32_t kBannerFirst = 4;
constexpr int32_t kBannerPrevious = 5;
constexpr int32_t kBannerNext = 6;
constexpr int32_t kBannerLast = 7;

// Checks the type code and then the cast, so a null element or another kind of control raises the
// element error and nothing changes.
int32_t BannerCommand(const CLanguageCall& call, CElement* element, int32_t command) {
  auto* banner = element && element->GetTypeCode() == kTypeBanner ? dynamic_cast<CBannerControl*>(element) : nullptr;
  if (!banner) {
    call.RaiseElementError(element, kMsgBanner);
    return 0;
  }
  // Start and stop touch only the scrolling and are marked as modified with -1; the other commands
  // move the selection and mark kPropValue. The second argument of SelectFrom is 1 for first and
  // next, -1 for previous and last.
  switch (command) {
    case kBannerStart: banner->SetScrolling(true); break;
    case kBannerStop: banner->SetScrolling(false); break;
    case kBannerFirst: banner->SelectFrom(0, 1); break;
    case kBannerNext: banner->SelectFrom(banner->Wrap(banner->GetSelected() + 1), 1); break;
    case kBannerPrevious: banner->SelectFrom(banner->Wrap(banner->GetSelected() - 1), -1); break;
    // Takes kBannerLast and also any value without a case of its own, such as 1 or 2, so a new
    // command needs its case above.
    default: banner->SelectFrom(banner->GetItemCount() - 1, -1); break;
  }
  (void)MarkPropertyModified(banner, command == kBannerStart || command == kBannerStop ? -1 : kPropValue);
  return 0;
}

// The index is compared unsigned: a negative index is out of the table too.
int32_t ShadeColourOf(const CLanguageCall& call, int32_t index, int32_t shade) {
  // Stays the answer after either error below, since the function hands back a colour in every
  // case.
  uint32_t colour = kDefaultShadeColour;
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kShadeColourCount) || shade < 1 || shade > 3) {
    // Reports the value at fault, the index first: index -1 with shade 9 reports -1, index 4 with
    // shade 9 reports 9.
    call.SetError(errors::kErrBadParameterValue,
                  static_cast<uint32_t>(index) >= static_cast<uint32_t>(kShadeColourCount) ? index : shade);
  } else {
    // Marks "no colour found". It lies above 0xFFFFFF, so it can't be confused with a 24-bit
    // colour, and it also serves when there is no engine.
    constexpr uint32_t kUnresolved = 0xFBADC0DEu;
    CPageEngine* engine = GetPageEngine();
    const int32_t number = gstShadeColourTable[size_t(index)][size_t(shade - 1)];
    const uint32_t resolved =
        engine ? engine->ResolvePaletteColour(number, nullptr, engine->GetCurrentProject(), kUnresolved, 0)
               : kUnresolved;
    if (resolved == kUnresolved) {
      call.SetError(errors::kErrPaletteColourNotFound);
    } else {
      colour = resolved;
    }
  }
  // Caps instead of masking: 0x01000000 becomes 0xFFFFFF, not 0. The cap also keeps the cast to a
  // signed integer from turning negative.
  if (colour > 0xFFFFFFu) colour = 0xFFFFFFu;
  HandBackInteger(call, static_cast<int32_t>(colour));
  return 0;
}

// The no-break space separates words too; other blanks, such as a form feed, remain part of a
// word.
bool IsWordSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\r' || c == u'\n'; }

// Splits at runs of separators without producing empty words: " a  b " gives "a" and "b". Order
// and duplicates are kept, and null text gives an empty list.
std::vector<std::u16string> Words(const char16_t* text) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (const char16_t* c = text; c && *c; ++c) {
    if (IsWordSpace(*c)) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has unspecified content, so it must be cleared before the next word is
      // collected.
      word.clear();
    } else {
      word.push_back(*c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Word lists of property 113 ("CLASSEHTML"): each given word is added when absent
// (add) and removed when present (remove).
int32_t ChangePropertyWords(const CLanguageCall& call, CElement* element, const char16_t* given, bool add,
                            bool remove) {
  constexpr int32_t kWordListProperty = 113;
  if (!element) return 0;
  CValue held;
  // A failed read or conversion ends the call before the write, so the held words are never
  // replaced by a list built from nothing.
  if (!TryGetProperty(element, kWordListProperty, held, call.Error())) return 0;
  CRefString text;
  if (CValue::CopyAsString(held, 0, nullptr, text) >= kValueFirstError) return 0;
  std::vector<std::u16string> words = Words(text.GetText());
  // Each given word meets the list as the earlier ones left it. Toggling "y z" on "x y" gives "x
  // z"; toggling "a a" where "a" is absent adds it and then removes it again.
  for (const std::u16string& word : Words(given)) {
    bool found = false;
    for (auto it = words.begin(); it != words.end(); ++it) {
      // The comparison is exact, so "Big" and "big" are different words.
      if (*it != word) continue;
      found = true;
      // Erasing invalidates the iterator, which is why the loop must break right after. Only the
      // first occurrence goes: removing "a" from "a b a" leaves "b a".
      if (remove) words.erase(it);
      break;
    }
    if (!found && add) words.push_back(word);
  }
  // Rebuilds the text with single spaces, so tabs and repeated blanks in the held text disappear.
  // The property is written back even when no word changed.
  std::u16string joined;
  for (const std::u16string& word : words) {
    if (!joined.empty()) joined += u' ';
    joined += word;
  }
  CValue value;
  RequireRefOk(value.SetText(joined.c_str()));
  (void)TrySetProperty(element, kWordListProperty, value, 1, call.Error());
  return 0;
}

// The call interface is told that the call waits, and that the wait ended when this
// goes (also when an exception passes).
class CPaneWait {
 public:
  // Host and handle are stored once, so the end of the wait names the same call as its beginning.
  // Without a host neither is reported.
  explicit CPaneWait(const CLanguageCall& call)
      : m_host(call.Host()), m_handle(call.Context() ? call.Context()->pCallHandle : nullptr) {
    if (m_host) m_host->BeginWait(m_handle);
  }
  // A copy would report the end of the same wait twice.
  CPaneWait(const CPaneWait&) = delete;
  CPaneWait& operator=(const CPaneWait&) = delete;
  ~CPaneWait() {
    if (m_host) m_host->EndWait(m_handle);
  }

 private:
  IVMCallHost* m_host;
  void* m_handle;
};

// |n| * 10 milliseconds, computed in 64 bits (the smallest integer has no 32-bit opposite).
int32_t Pause(const CLanguageCall& call, int32_t n) {
  // Must be a named object: an unnamed temporary would end the wait at once, before the sleep.
  const CPaneWait wait(call);
  CPageEngine* engine = GetPageEngine();
  // The wrong thread only earns a warning; the pause still takes place.
  if (engine && engine->GetCreatingThread() != CurrentThreadId()) {
    CListCall(call).Warn(errors::kWarnPauseWrongThread);
  }
  const int64_t hundredths = n < 0 ? -int64_t(n) : int64_t(n);
  // Zero gives up the rest of the time slice without sleeping. Otherwise the sign is ignored: 25
  // and -25 both wait 250 milliseconds.
  if (hundredths == 0) {
    std::this_thread::yield();
  } else {
    GetClock().Sleep(hundredths * 10);
  }
  return 0;
}

// ---- popups and the request's level --------------------------------------------------

// The current request (a failed look-up goes to the call's error object); null outside one.
IWebRequest* PaneCurrentRequest(const CLanguageCall& call) {
  CPageEngine* engine = GetPageEngine();
  return FindCurrentRequest(engine ? engine->GetRequestHolder() : nullptr, call.Error());
}

// The context of a popup call: the name of the function being executed.
class CPanePopupContext {
 public:
  explicit CPanePopupContext(const CLanguageCall& call) : m_context(nullptr, FunctionName(call).GetText()) {}
  // The pointer is valid only while this object lives, so callers keep it in a local until the
  // request has returned.
  CServiceCallContext* Get() { return &m_context; }

 private:
  // Static because it runs while m_context is still being initialised and may use no member.
  static CRefString FunctionName(const CLanguageCall& call) {
    CRefString name;
    call.GetCurrentFunctionName(name);
    return name;
  }
  CServiceCallContext m_context;
};

// Turns a null element or alias into "", because the callers go on to the request even after
// reporting a wrong element.
const char* PaneAliasOf(CElement* element) {
  const char* alias = element ? element->GetAlias() : nullptr;
  return alias ? alias : "";
}

int32_t PaneNameMessageOfPopup() { return GetControlTypeDef(kTypePopup).m_nNameMessage; }

// The integer argument `index` when the form gives it, else the default.
int32_t PaneIntOr(void* const* arguments, int index, int given, int32_t fallback) {
  // In a form with 2 arguments, index 1 is read and index 2 yields the fallback, so slots past the
  // given count are never touched.
  return index < given ? list_args::Int(arguments, index) : fallback;
}

void PaneOpenPopupPage(const CLanguageCall& call, const char16_t* text, int32_t position, int32_t x, int32_t y,
                   int32_t width) {
  // Opens by text with a null alias; PaneOpenPopupControl does the reverse, with empty text and
  // the control's alias.
  CPanePopupContext context(call);
  if (IWebRequest* request = PaneCurrentRequest(call)) request->OpenPopup(context.Get(), text, nullptr, position, x, y, width);
}

// A control that is not a popup is reported and opened all the same.
void PaneOpenPopupControl(const CLanguageCall& call, CElement* popup, int32_t position, int32_t x, int32_t y) {
  // The cast of a null element is null as well, so a missing control is reported here too.
  if (!dynamic_cast<CPopupControl*>(popup)) call.RaiseElementError(popup, PaneNameMessageOfPopup());
  CPanePopupContext context(call);
  if (IWebRequest* request = PaneCurrentRequest(call)) {
    request->OpenPopup(context.Get(), u"", PaneAliasOf(popup), position, x, y, -1);
  }
}

// A popup shows with its own mode (and, in mode 0, its own delay); another control is
// reported and shown with mode 1 and delay 60.
void PaneShowPopupControl(const CLanguageCall& call, CElement* element, int32_t effect, int32_t first, int32_t second) {
  int32_t mode = kPopupDefaultMode;
  int32_t delay = kPopupDefaultDelay;
  if (auto* popup = dynamic_cast<CPopupControl*>(element)) {
    mode = popup->GetPopupMode();
    // A popup in any other mode still sends the default delay: mode 2 goes out with
    // kPopupDefaultDelay.
    if (mode == 0) delay = popup->GetPopupDelay();
  } else {
    call.RaiseElementError(element, PaneNameMessageOfPopup());
  }
  CPanePopupContext context(call);
  if (IWebRequest* request = PaneCurrentRequest(call)) {
    request->ShowPopup(context.Get(), PaneAliasOf(element), effect, first, second, mode, delay);
  }
}

// The request's level: -1 reads it; a level below -1 counts as -1, above 100 as 100.
int32_t PaneRequestLevel(const CLanguageCall& call, int32_t level) {
  constexpr int32_t kHighestLevel = 100;
  // For example -5 becomes -1 and so only reads, 250 becomes 100, and 40 passes unchanged.
  level = level < -1 ? -1 : level > kHighestLevel ? kHighestLevel : level;
  IWebRequest* request = PaneCurrentRequest(call);
  // Reading and setting share this one query, and its answer is handed back in both cases; 0
  // stands for no request.
  HandBackInteger(call, request ? request->QueryInteger(level) : 0);
  return 0;
}

}  // namespace

// Given is the number of arguments the form receives. Those left out default to position 0 and to
// -1 for x, y and width.
template <int Given>
int32_t OpenPopupPageForm(const CLanguageCall& call, void* const* arguments, uint32_t) {
  PaneOpenPopupPage(call, list_args::Text(arguments, 0), PaneIntOr(arguments, 1, Given, 0), PaneIntOr(arguments, 2, Given, -1),
                PaneIntOr(arguments, 3, Given, -1), PaneIntOr(arguments, 4, Given, -1));
  return 0;
}
template <int Given>
int32_t OpenPopupControlForm(const CLanguageCall& call, void* const* arguments, uint32_t) {
  PaneOpenPopupControl(call, list_args::Element(arguments, 0), PaneIntOr(arguments, 1, Given, 0),
                   PaneIntOr(arguments, 2, Given, -1), PaneIntOr(arguments, 3, Given, -1));
  return 0;
}
// Arguments left out default to effect 5 and to 0 for the two values after it.
template <int Given>
int32_t ShowPopupControlForm(const CLanguageCall& call, void* const* arguments, uint32_t) {
  PaneShowPopupControl(call, list_args::Element(arguments, 0), PaneIntOr(arguments, 1, Given, 5),
                   PaneIntOr(arguments, 2, Given, 0), PaneIntOr(arguments, 3, Given, 0));
  return 0;
}
// The template bodies are in this source file, so other files can link only the counts
// instantiated here. A further form needs its own line.
template int32_t OpenPopupPageForm<1>(const CLanguageCall&, void* const*, uint32_t);
template int32_t OpenPopupPageForm<2>(const CLanguageCall&, void* const*, uint32_t);
template int32_t OpenPopupPageForm<3>(const CLanguageCall&, void* const*, uint32_t);
template int32_t OpenPopupPageForm<4>(const CLanguageCall&, void* const*, uint32_t);
template int32_t OpenPopupPageForm<5>(const CLanguageCall&, void* const*, uint32_t);
// Stops at 4, since the control form has no width argument.
template int32_t OpenPopupControlForm<1>(const CLanguageCall&, void* const*, uint32_t);
template int32_t OpenPopupControlForm<2>(const CLanguageCall&, void* const*, uint32_t);
template int32_t OpenPopupControlForm<3>(const CLanguageCall&, void* const*, uint32_t);
template int32_t OpenPopupControlForm<4>(const CLanguageCall&, void* const*, uint32_t);
template int32_t ShowPopupControlForm<1>(const CLanguageCall&, void* const*, uint32_t);
template int32_t ShowPopupControlForm<2>(const CLanguageCall&, void* const*, uint32_t);
template int32_t ShowPopupControlForm<3>(const CLanguageCall&, void* const*, uint32_t);
template int32_t ShowPopupControlForm<4>(const CLanguageCall&, void* const*, uint32_t);

int32_t ReadRequestLevel(const CLanguageCall& call, void* const*, uint32_t) { return PaneRequestLevel(call, -1); }
int32_t SetRequestLevel(const CLanguageCall& call, void* const* arguments, uint32_t) {
  // An argument of -1 or lower therefore acts like ReadRequestLevel.
  return PaneRequestLevel(call, list_args::Int(arguments, 0));
}

int32_t BannerStartScrolling(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return BannerCommand(call, list_args::Element(arguments, 0), kBannerStart);
}
int32_t BannerStopScrolling(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return BannerCommand(call, list_args::Element(arguments, 0), kBannerStop);
}
int32_t BannerFirstPane(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return BannerCommand(call, list_args::Element(arguments, 0), kBannerFirst);
}
int32_t BannerNextPane(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return BannerCommand(call, list_args::Element(arguments, 0), kBannerNext);
}
int32_t BannerPreviousPane(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return BannerCommand(call, list_args::Element(arguments, 0), kBannerPrevious);
}
int32_t BannerLastPane(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return BannerCommand(call, list_args::Element(arguments, 0), kBannerLast);
}
int32_t ShadeColourOfShade(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ShadeColourOf(call, list_args::Int(arguments, 0), list_args::Int(arguments, 1));
}
// Shade 1 is the first column: index 4 gives palette number 8.
int32_t ShadeColour(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ShadeColourOf(call, list_args::Int(arguments, 0), 1);
}
int32_t AddPropertyWords(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ChangePropertyWords(call, list_args::Element(arguments, 0), list_args::Text(arguments, 1), true, false);
}
// With both flags set, a present word is removed and an absent one added; the neighbouring
// functions set just one flag.
int32_t TogglePropertyWords(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ChangePropertyWords(call, list_args::Element(arguments, 0), list_args::Text(arguments, 1), true, true);
}
int32_t RemovePropertyWords(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return ChangePropertyWords(call, list_args::Element(arguments, 0), list_args::Text(arguments, 1), false, true);
}
int32_t PauseNow(const CLanguageCall& call, void* const*, uint32_t) { return Pause(call, 0); }
int32_t PauseFor(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return Pause(call, list_args::Int(arguments, 0));
}

}  // namespace qz
