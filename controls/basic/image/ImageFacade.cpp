/*
 * Passes the host's calls on the image facade to the control and turns the host's plain types into
 * the control's: null texts become empty ones, integers become option switches, and null
 * rectangles are ignored. The entry points are noexcept, so an exception that got out of one would
 * end the program; the calls into the control therefore run inside GuardedEntry. The state lives
 * in the control and its style, not in the facade.
 */
#include "controls/basic/image/ImageFacade.h"

#include "controls/basic/image/ImageControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CImageFacade::CImageFacade(CImageControl& image)
    : CExtendedControlFacade(image), m_image(image), m_second(*this, image.Action()) {}

const char16_t* CImageFacade::GetOldText1() noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    const char16_t* text = m_image.GetOldText1().GetText();
    return text ? text : u"";
  });
}
const char16_t* CImageFacade::GetOldText2() noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    const char16_t* text = m_image.GetOldText2().GetText();
    return text ? text : u"";
  });
}
// Null is handed to the guard as the answer for a copy that fails.
CElementFacade* CImageFacade::MakeLinkCopy() noexcept {
  return GuardedEntry<CElementFacade*>(nullptr, [&] { return m_image.MakeLinkCopy(); });
}

void CImageFacade::SetImagePath(const char16_t* path) noexcept {
  GuardedEntry([&] { m_image.SetImagePath(path ? path : u""); });
}
void CImageFacade::SetImageKind(int32_t kind) noexcept {
  GuardedEntry([&] { m_image.SetImageKind(kind); });
}
int32_t CImageFacade::GetImageKind() noexcept {
  return GuardedEntry([&] { return m_image.GetImageKind(); });
}
void CImageFacade::SetDisplayRect(const CImageRect* rect) noexcept {
  GuardedEntry([&] {
    if (rect) m_image.SetDisplayRect(*rect);
  });
}
void CImageFacade::GetDisplayRect(CImageRect* out) noexcept {
  GuardedEntry([&] {
    if (out) *out = m_image.GetDisplayRect();
  });
}
void CImageFacade::RecomputeDisplayRect() noexcept {
  GuardedEntry([&] { m_image.ComputeDisplayRect(); });
}
void CImageFacade::SetDisplayKind(uint32_t kind) noexcept {
  GuardedEntry([&] { m_image.SetDisplayKind(kind); });
}
// Read straight from the style, whereas SetDisplayKind goes through the control.
uint32_t CImageFacade::GetDisplayKind() noexcept {
  return GuardedEntry([&] { return m_image.ImageStyle().GetDisplayKind(); });
}
// Goes through the control and not straight to the style, because a changed mode has to load the
// image again.
void CImageFacade::SetStyleMode(int32_t mode) noexcept {
  GuardedEntry([&] { m_image.SetStyleMode(mode); });
}
int32_t CImageFacade::GetStyleMode() noexcept {
  return GuardedEntry([&] { return m_image.ImageStyle().GetMode(); });
}
void CImageFacade::SetImageObject(IPaintImage* image) noexcept {
  GuardedEntry([&] { m_image.SetImageObject(image); });
}
// Any value other than 0 switches the option on, so 1 and -1 mean the same.
void CImageFacade::SetListEnabled(int32_t on) noexcept {
  GuardedEntry([&] { m_image.SetImageOption(kImageOptionList, on != 0); });
}
int32_t CImageFacade::IsListEnabled() noexcept {
  return GuardedEntry([&] { return (m_image.GetImageOptions() & kImageOptionList) ? 1 : 0; });
}
void CImageFacade::SetStartRunning(int32_t on) noexcept {
  GuardedEntry([&] { m_image.SetImageOption(kImageOptionStartRunning, on != 0); });
}
int32_t CImageFacade::IsStartRunning() noexcept {
  return GuardedEntry([&] { return (m_image.GetImageOptions() & kImageOptionStartRunning) ? 1 : 0; });
}
void CImageFacade::SetListFromDirectory(int32_t on) noexcept {
  GuardedEntry([&] { m_image.SetImageOption(kImageOptionDirectory, on != 0); });
}
// The directory option is bit 2, so the mask leaves 4 when it is set; the host still gets 1.
int32_t CImageFacade::IsListFromDirectory() noexcept {
  return GuardedEntry([&] { return (m_image.GetImageOptions() & kImageOptionDirectory) ? 1 : 0; });
}
void CImageFacade::SetTemporisation(int32_t period) noexcept {
  GuardedEntry([&] { m_image.SetTemporisation(period); });
}
int32_t CImageFacade::GetTemporisation() noexcept {
  return GuardedEntry([&] { return m_image.GetTemporisation(); });
}
// `out` is tested before the control is called, so a null one gives 0 without a list being built.
// A null directory is passed on as an empty text.
int32_t CImageFacade::GetFirstImageFile(const char16_t* directory, CValue* out, CXError* error) noexcept {
  return GuardedEntry<int32_t>(
      0, error, [&] { return out && m_image.GetFirstImageFile(directory ? directory : u"", *out, error) ? 1 : 0; });
}

}  // namespace qz
