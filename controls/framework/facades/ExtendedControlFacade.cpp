/*
 * Holds the single set of bodies behind the extended control operations, which the group template
 * forwards to from its virtual methods. Each body passes its arguments to m_control inside
 * GuardedEntry, after turning host-style integers into bools and dealing with null pointers. The
 * only state besides the control reference is m_sText, the buffer that keeps a number-list text
 * alive after the call that made it. Both number-list getters write to it, so the two depend on
 * each other.
 */
#include "controls/framework/facades/ExtendedControlFacade.h"

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/control/ElementEvents.h"
#include "controls/framework/control/ElementOwners.h"
#include "drawing/styles/StyleRecord.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

namespace {

constexpr int32_t kRegisterAgain = 2;

}  // namespace

// The control is passed twice: the first goes to the group's operations, the second is forwarded
// to the CControlFacade constructor. As the base class, that facade is built first.
CExtendedControlFacade::CExtendedControlFacade(CControl& control)
    : TExtendedControlGroup<CControlFacade>(control, control) {}
CExtendedControlFacade::~CExtendedControlFacade() = default;

void CExtendedControlOperations::SetPosition(int32_t x, int32_t y) noexcept {
  GuardedEntry([&] { m_control.SetPositionWords(x, y); });
}
void CExtendedControlOperations::SetSize(int32_t width, int32_t height) noexcept {
  GuardedEntry([&] { m_control.SetSize(width, height); });
}
int32_t CExtendedControlOperations::GetX() noexcept {
  return GuardedEntry([&] { return m_control.GetX(); });
}
int32_t CExtendedControlOperations::GetY() noexcept {
  return GuardedEntry([&] { return m_control.GetY(); });
}
int32_t CExtendedControlOperations::GetWidth() noexcept {
  return GuardedEntry([&] { return m_control.GetWidth(); });
}
int32_t CExtendedControlOperations::GetHeight() noexcept {
  return GuardedEntry([&] { return m_control.GetHeight(); });
}

CElementFacade* CExtendedControlOperations::GetControlFacade() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&]() -> CElementFacade* {
    // AsControl may answer null, and then there is no facade to hand out. Otherwise GetFacade
    // supplies the reference that the caller owes back.
    CControl* control = m_control.AsControl();
    return control ? control->GetFacade() : nullptr;
  });
}

void CExtendedControlOperations::AnswerProcedureCall(IBrowserProcedureCall* call) noexcept {
  // The null test must come before the dereference, because the control takes the call by
  // reference. A null call is ignored without any report.
  if (call) GuardedEntry([&] { m_control.AnswerBrowserProcedureCall(*call); });
}

void CExtendedControlOperations::SetBorderWord(int32_t kind, int32_t value, int32_t /*unused*/) noexcept {
  GuardedEntry([&] { m_control.SetBorderWord(kind, value); });
}

int32_t CExtendedControlOperations::RunEvent(int32_t kind, int32_t forced, CXError* error) noexcept {
  // Any non-zero forced value counts as true. The error object reaches both the guard and the
  // event runner, so either can fill it.
  return GuardedEntry<int32_t>(0, error, [&] { return RunEventWithMode(&m_control, kind, forced != 0, error); });
}

void CExtendedControlOperations::SetLocale(IHostLocale* locale, IHostCountedObject* context) noexcept {
  GuardedEntry([&] {
    // Compares pointers with the control's own locale, so passing the same object again does not
    // set it a second time. The context below is set on every call, unless setting the locale
    // throws first.
    if (locale != m_control.GetOwnLocale()) m_control.SetLocale(locale);
    m_control.SetResourceContext(context);
  });
}

int32_t CExtendedControlOperations::GetInnerWidth() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_control.GetInnerWidth(); });
}
int32_t CExtendedControlOperations::GetInnerHeight() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_control.GetInnerHeight(); });
}

void CExtendedControlOperations::SetStyleWord(int32_t word) noexcept {
  GuardedEntry([&] {
    // The cast gives null both for a missing style record and for one of another class, and the
    // word is then dropped. GetStyleWord answers 0 in that case, which looks the same as a stored
    // 0.
    if (auto* style = dynamic_cast<CStyleRecord*>(m_control.GetStyleRecord())) style->SetExtraWord(word);
  });
}
int32_t CExtendedControlOperations::GetStyleWord() noexcept {
  return GuardedEntry([&]() -> int32_t {
    auto* style = dynamic_cast<CStyleRecord*>(m_control.GetStyleRecord());
    return style ? style->GetExtraWord() : 0;
  });
}

void CExtendedControlOperations::SetNumberListText(const char16_t* text) noexcept {
  GuardedEntry([&] { m_control.SetNumberListText(text); });
}
const char16_t* CExtendedControlOperations::GetNumberListText() noexcept {
  return GuardedEntry<const char16_t*>(u"", [&] {
    COwnedString text;
    m_control.GetNumberListText(text);
    // The local text dies when the lambda returns, so it is copied into the member and the pointer
    // is taken from there. That pointer holds only until the next call of this getter or of
    // GetSecondNumberList, which overwrites the same buffer; a caller that needs both lists copies
    // the first before asking for the second.
    m_sText = text.GetText();
    return m_sText.c_str();
  });
}

void CExtendedControlOperations::SaveToBuffer(CByteBuffer* buffer) noexcept {
  if (buffer) GuardedEntry([&] { m_control.SaveToBuffer(*buffer); });
}
void CExtendedControlOperations::LoadFromBuffer(const CByteBuffer* buffer, CXError* error) noexcept {
  // A null buffer leaves both the control and the error object untouched, so a caller cannot tell
  // it from a successful load.
  if (!buffer) return;
  (void)GuardedEntry<int32_t>(0, error, [&] {
    // The control's current locale is passed along with the buffer. The 1 returned below only
    // satisfies the guard's result type; the host learns of a failure through the error object.
    m_control.LoadFromBuffer(*buffer, m_control.GetLocale());
    return 1;
  });
}
void CExtendedControlOperations::SaveStyleToBuffer(CByteBuffer* buffer) noexcept {
  if (buffer) GuardedEntry([&] { m_control.SaveStyleToBuffer(*buffer); });
}
void CExtendedControlOperations::LoadStyleFromBuffer(const CByteBuffer* buffer, CXError* error) noexcept {
  if (!buffer) return;
  (void)GuardedEntry<int32_t>(0, error, [&] {
    m_control.LoadStyleFromBuffer(*buffer);
    return 1;
  });
}

int32_t CExtendedControlOperations::ReloadFromBinding(CXError* error) noexcept {
  return GuardedEntry<int32_t>(0, error, [&] { return m_control.ReloadFromBinding(error); });
}

void CExtendedControlOperations::SetSecondNumberList(const char16_t* text) noexcept {
  GuardedEntry([&] { m_control.SetNumberList2Text(text); });
}
const char16_t* CExtendedControlOperations::GetSecondNumberList() noexcept {
  return GuardedEntry<const char16_t*>(u"", [&] {
    COwnedString text;
    m_control.GetNumberList2Text(text);
    // Replaces whatever GetNumberListText stored here before. After a failure the getter answers
    // the empty literal, which needs no buffer.
    m_sText = text.GetText();
    return m_sText.c_str();
  });
}

CElementFacade* CExtendedControlOperations::GetParentControlFacade() noexcept {
  // The qz:: prefix is needed: without it the name would find this member, which takes no
  // argument, instead of the free function.
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return qz::GetParentControlFacade(m_control); });
}

void CExtendedControlOperations::RegisterNamesAgain(int32_t flag) noexcept {
  GuardedEntry([&] {
    // The control's alias fills both name arguments, so names are registered under the current
    // alias and page and the host can choose only the mode.
    m_control.RegisterNames(flag ? kRegisterAgain : 0, m_control.GetAlias(), m_control.GetAlias(), m_control.GetPage());
  });
}

void CExtendedControlOperations::SetBindingFlag(int32_t bit, int32_t on) noexcept {
  GuardedEntry([&] { (void)m_control.SetBindingFlag(bit, on != 0); });
}
int32_t CExtendedControlOperations::TestBindingFlag(int32_t bit) noexcept {
  return GuardedEntry([&]() -> int32_t {
    // Must come before the shift, since shifting a 32-bit value by a negative count or by 32 or
    // more is undefined. With flags 5 (binary 101), bit 2 answers 1, bit 1 answers 0 and bit 32
    // answers 0.
    if (bit < 0 || bit > 31) return 0;
    return static_cast<int32_t>((m_control.GetBindingFlags() >> bit) & 1u);
  });
}

void CExtendedControlOperations::SetBindingName(const char16_t* name) noexcept {
  GuardedEntry([&] { m_control.SetBindingName(name); });
}
const char16_t* CExtendedControlOperations::GetBindingName() noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    const char16_t* name = m_control.GetBindingName();
    // Unlike the number-list texts, the name is not copied into m_sText: the host gets the
    // control's own pointer, so number-list calls do not disturb it. Null becomes an empty text.
    return name ? name : u"";
  });
}

void CExtendedControlOperations::MarkPropertyModified(int32_t property) noexcept {
  // The result is dropped on purpose of the void signature, so the host gets no sign of whether
  // the mark was made.
  GuardedEntry([&] { (void)BrowserServicesOf(m_control).MarkPropertyRefModified(m_control, property, -1, -1, -1); });
}

int32_t CExtendedControlOperations::DrawContent(int32_t x, int32_t y, void* target, int32_t argument) noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_control.DrawContent(x, y, target, argument); });
}

}  // namespace qz
