#pragma once
// CCaptchaControl: the captcha (CPTCH, type 82), an image control that shows a
// challenge text as a distorted picture and checks a typed answer against it.
//
// Each output preparation (the pending value applied) makes a new challenge and new
// distortion; the picture is drawn again on its next output: the text in the control's
// font, warped by sine waves with bilinear sampling (CaptchaWarp.h). A check renews the
// challenge, so an answer is good once.
//
// What a visitor must not guess comes from the operating system's random source: the
// challenge's characters. The shared lagged generator (CaptchaGenerator.h) draws the
// distortion, and the characters as well only in the deterministic mode (host flag 4),
// where every distortion draw also answers its mean. Nothing the browser posts reaches
// the challenge, no answer to the browser carries it, and the page's saved state holds
// only the settings (block 16100); the posted-value handler keeps the challenge between
// requests on the server side (CaptchaEventHelper.h).
//
// The engine side lives in engine/kinds/CaptchaKind.{h,cpp}.
#include <cstdint>
#include <string>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/rich/captcha/CaptchaWarp.h"
#include "drawing/painters/PaintedControls.h"

namespace qz {

class CLaggedGenerator;

// The saved block.
inline constexpr int32_t kCaptchaVersion = 16100;
inline constexpr int32_t kCaptchaOldestVersion = 16100;
inline constexpr int32_t kCaptchaNewestVersion = 16199;

// The character classes (bits of the class set) and the default set.
inline constexpr int32_t kCaptchaLowerCase = 0;
inline constexpr int32_t kCaptchaUpperCase = 1;
inline constexpr int32_t kCaptchaDigits = 2;
inline constexpr int32_t kCaptchaDefaultClasses = ~(1 << kCaptchaUpperCase);
inline constexpr int32_t kCaptchaDefaultLength = 8;
// The longest challenge made, whatever length is asked.
inline constexpr int32_t kCaptchaMaxLength = 1024;
// The distortion modes: -1 chooses among the allowed ones.
inline constexpr int32_t kCaptchaRandomMode = -1;
// The value whose picture is always the same (the design-time preview).
inline constexpr const char16_t* kCaptchaPreviewText = u"captcha";
// The size of the challenge block (the distortion of the picture shown).
inline constexpr int32_t kCaptchaBlockSize = static_cast<int32_t>(sizeof(CCaptchaDistortion));

// The properties CCaptchaControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h). The host's published capability
// matrix gives the captcha no cell, so its catalogue row names no property table.
#define QZ_CAPTCHA_PROPERTIES(X)  \
  X(1, Value, GetSet, 0)          \
  X(7, Size, GetSet, 0)           \
  X(10, Colour, Set, 0)           \
  X(11, BackColour, Set, 0)       \
  X(21, DisplayedValue, Get, 0)

class CCaptchaControl : public CImageControl {
 public:
  explicit CCaptchaControl(CElement* owner);
  ~CCaptchaControl() override;

  int32_t GetTypeCode() const override { return kTypeCaptcha; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CElementFacade* CreateFacade() override;
  // Kind 1: the captcha's painter.
  CPainter* CreatePainter(int32_t mode) override;
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  // The captcha's helper too: whatever is posted never becomes the challenge.
  CControlEventHelperBase* CreateDefaultEventHelper() override;
  // Always Unicode.
  int32_t GetUnicodeOption() override { return 1; }
  int32_t IsUnicodeElement() override { return 1; }
  // The control's font, then the picture is drawn again.
  void SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText, uint32_t colour) override;
  void OnInnerSizeChanged(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                          int32_t flag) override;
  // A new challenge (whatever pending value was set: nothing outside makes one).
  int32_t ApplyPendingValue(int32_t flags) override;
  // The picture is always the control's own drawing.
  bool IsGeneratedImage(const CValue& value, int32_t property, int32_t flags) override;
  // The background, then the challenge picture.
  void Draw(CDrawContext& context, bool transparent) override;

  QZ_KIND_ACCESSORS(QZ_CAPTCHA_PROPERTIES)

  // The image's blocks (level type 82), then block 16100.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // --- The challenge ---
  // Makes a new challenge and new distortion; the picture is drawn again.
  void NewChallenge();
  // True when the normalised answer equals the normalised challenge (an empty challenge
  // never matches); the challenge is renewed whatever the answer.
  bool CheckAnswer(std::u16string_view answer);
  // The text as the check compares it (NormaliseAnswer).
  std::u16string Normalise(std::u16string_view text);
  const std::u16string& GetChallenge() const { return m_sChallenge; }

  // --- The facade's settings ---
  // Class or mode n, 0 to 31; others are ignored (false).
  void SetClassEnabled(int32_t n, bool on);
  bool IsClassEnabled(int32_t n) const;
  void SetDistortionMode(int32_t mode) { m_nDistortionMode = mode; }
  int32_t GetDistortionMode() const { return m_nDistortionMode; }
  void SetModeAllowed(int32_t n, bool on);
  bool IsModeAllowed(int32_t n) const;
  int32_t GetLength() const { return m_nLength; }
  int32_t GetClasses() const { return m_nClasses; }
  int32_t GetAllowedModes() const { return m_nDistortionModes; }

  // --- What the posted-value handler keeps between requests ---
  int32_t GetChallengeNumber() const { return m_nCurrentMode; }
  void SetChallengeNumber(int32_t number) { m_nCurrentMode = number; }
  const CCaptchaDistortion& GetDistortion() const { return m_oDistortion; }
  // The first `size` bytes of the block (at most its size) replace the distortion's.
  void SetChallengeBlock(const uint8_t* bytes, int32_t size);
  // The value setter's work without a value object.
  void SetChallenge(std::u16string_view text);
  bool NeedsRedraw() const { return m_bRedraw != 0; }
  // The control's facade registered with the current request (kind 1); false with the
  // error when the request refuses. Nothing to register without the engine.
  virtual bool RegisterWithRequest(CXError* /*error*/) { return true; }

  // --- What the painter asks ---
  // The challenge picture into the context at its offset (over the background).
  void DrawChallenge(CDrawContext& context);
  // The value becomes the preview text.
  void ShowPreview();
  ICaptchaControl& PaintView() { return m_paintView; }

 private:
  // The picture is drawn again at its next output.
  void SetRedraw();
  // The challenge's characters by the classes enabled.
  std::u16string MakeChallengeText();
  // The mode and its parameters for the value just set (the preview's from a generator
  // of the control's own).
  void DrawDistortion(bool preview);
  // The challenge as drawn: reversed when it holds a character beyond ASCII and the
  // element's locale runs from right to left.
  std::u16string TextInDrawingOrder();
  // The challenge picture into a surface at (x, y), w x h, whose pixels hold the
  // background already.
  void DrawPicture(IPaintSurface* target, int32_t x, int32_t y, int32_t width, int32_t height,
                   uint32_t background);

  std::u16string m_sChallenge;
  int32_t m_nLength = kCaptchaDefaultLength;
  int32_t m_nClasses = kCaptchaDefaultClasses;
  int32_t m_nDistortionMode = kCaptchaRandomMode;
  int32_t m_nDistortionModes = -1;
  uint8_t m_bRedraw = 1;
  int32_t m_nCurrentMode = 0;
  CCaptchaDistortion m_oDistortion;

  class CPaintView final : public ICaptchaControl {
   public:
    explicit CPaintView(CCaptchaControl& captcha) : m_captcha(captcha) {}
    int32_t GetInnerWidth() override { return m_captcha.GetInnerWidth(); }
    int32_t GetInnerHeight() override { return m_captcha.GetInnerHeight(); }
    bool TestState4() override { return m_captcha.TestState4() != 0; }
    void DrawChallenge(CDrawContext& context) override { m_captcha.DrawChallenge(context); }
    void ShowPreview() override { m_captcha.ShowPreview(); }
    bool IsDesignTime() override;

   private:
    CCaptchaControl& m_captcha;
  };
  CPaintView m_paintView{*this};
};

}  // namespace qz
