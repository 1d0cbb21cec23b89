/*
 * Produces a picture of random characters, distorts it and checks the answer typed for it. A new
 * challenge stores its text, asks for a redraw and draws fresh distortion parameters; drawing
 * later renders that text on a scratch surface and warps the pixels onto the target. Checking an
 * answer compares both texts after the same normalisation and then replaces the challenge, right
 * or wrong. Under the host flag tested throughout, results are deterministic. Saved state adds the
 * settings to the base control's state, without the challenge text.
 */
#include "controls/rich/captcha/CaptchaControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/HostLocale.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/captcha/CaptchaEventHelper.h"
#include "controls/rich/captcha/CaptchaFacade.h"
#include "controls/rich/captcha/CaptchaGenerator.h"
#include "drawing/painters/CaptchaPainter.h"
#include "drawing/painters/DrawContext.h"
#include "foundation/core/RandomSource.h"
#include "foundation/core/RefBlock.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr uint16_t kNone = 0xFFFF;  // -1 in the second column
constexpr uint16_t kCaptchaPropertyRows[][3] = {
    {12, kNone, 2}, {31, kNone, 0}, {30, kNone, 0}, {25, kNone, 1}, {33, kNone, 1},  {34, kNone, 1},  {35, kNone, 1},
    {36, kNone, 1}, {40, kNone, 1}, {37, kNone, 1}, {39, kNone, 1}, {38, kNone, 1}, {268, kNone, 1}, {269, kNone, 1},
};

// The character classes: the characters drawn are the first `count` of the alphabet.
struct CCharacterClass {
  int32_t nCount;
  const char16_t* pszAlphabet;
};
// A row's position is its bit number in m_nClasses, which is saved with the control, so reordering
// rows would change what stored settings mean. The counts stop short of the two letter alphabets:
// z, Y and Z are never drawn.
constexpr CCharacterClass kCharacterClasses[] = {
    {22, u"abcdefghjkmnpqrstuvwxyz"},
    {21, u"ABCDEFGHJKLMNPRSTUVWXYZ"},
    {10, u"0123456789"},
};
// Three classes give binary 111, so higher bits in the setting are ignored when a challenge is
// made.
constexpr int32_t kClassBits = (1 << std::size(kCharacterClasses)) - 1;

// Characters a reader takes for one another, and what both become before comparing.
struct CLookAlike {
  char16_t cTyped;
  char16_t cCompared;
};
// Both the challenge and the answer go through this table, so a reader who types O for a drawn 0
// is still right.
constexpr CLookAlike kLookAlikes[] = {{u'G', u'6'}, {u'b', u'6'}, {u'I', u'1'}, {u'i', u'1'},
                                      {u'l', u'1'}, {u'O', u'0'}, {u'Q', u'0'}, {u'o', u'0'}};

constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr uint32_t kBlack = 0;
constexpr int32_t kOverlap = 3;      // characters overlap by this many pixels
constexpr int32_t kNarrowest = 3;    // an advance below 4 counts as this
constexpr int32_t kCountedFrom = 4;
// A fixed seed gives the preview the same sequence of draws each time.
constexpr uint32_t kPreviewSeed = 1;

// Releases the held object when the scope ends, which covers the early returns in DrawPicture.
// Null is allowed. A copy would release the same object a second time, so holds are not to be
// copied.
template <class T>
struct CPaintHold {
  T* p;
  ~CPaintHold() {
    if (p) p->Release();
  }
};

// The draws of one picture's distortion: from a generator of the control's own (the
// preview) or from the shared one.
class CDistortionDraws {
 public:
  // A null generator selects the shared one. The pointer is only borrowed and must outlive this
  // object.
  explicit CDistortionDraws(CLaggedGenerator* own) : m_pOwn(own) {}
  uint32_t Step() { return m_pOwn ? m_pOwn->Next() : NextSharedCaptchaRandom(); }
  // The mean itself in the deterministic mode (no step), else mean ± spread.
  double Uniform(double mean, double spread, bool negate = false) {
    if (HasHostFlag4()) return mean;
    // Maps a step onto the range from mean - spread to mean + spread. With mean 20 and spread 5, a
    // step of 0 gives 15 and a step of 4294967295 gives 25.
    const double x = (Step() / 4294967295.0 * 2 - 1) * spread + mean;
    return negate ? -x : x;
  }
  // One step's lowest bit: 1 negative; never in the deterministic mode.
  bool Sign() {
    // The step is taken before the mode is tested, so the generator moves on in the deterministic
    // mode too, unlike in Uniform.
    const bool negative = (Step() & 1u) != 0;
    return negative && !HasHostFlag4();
  }

 private:
  CLaggedGenerator* m_pOwn;
};

// Mode 0's parameters.
void DrawWaves(CDistortionDraws& draws, CCaptchaDistortion& d) {
  const bool negative = draws.Sign();
  d.a0 = draws.Uniform(5.0, 1.0, negative);
  d.p0 = draws.Uniform(20.0, 5.0);
  // The spread is zero, so the magnitude is fixed at 3, yet outside the deterministic mode the
  // call still uses up a step.
  d.a1 = draws.Uniform(3.0, 0.0, negative);
  d.p1 = draws.Uniform(14.0, 3.0);
  d.a2 = draws.Uniform(1.0, 0.0, negative);
  d.p2 = draws.Uniform(7.0, 1.0);
  // The magnitudes add up to between 8 and 10, so the divisor cannot be zero; without fabs a
  // shared negative sign would turn the result negative. In the deterministic mode this is 11 / (5
  // + 3 + 1), about 1.22.
  d.s = draws.Uniform(11.0, 3.0) / (std::fabs(d.a0) + std::fabs(d.a1) + std::fabs(d.a2));
  const bool negativeX = draws.Sign();
  d.ax = draws.Uniform(5.0, 1.0, negativeX);
  d.px = draws.Uniform(20.0, 5.0);
  // ax has a magnitude between 4 and 6, so the division is defined and the result lies between 4/6
  // and 6/4.
  d.fx = draws.Uniform(5.0, 1.0) / std::fabs(d.ax);
  const bool negativeY = draws.Sign();
  d.ay = draws.Uniform(5.0, 1.0, negativeY);
  d.py = draws.Uniform(20.0, 5.0);
  d.fy = draws.Uniform(5.0, 1.0) / std::fabs(d.ay);
}

// The distortion modes: the parameter drawing of each (the drawing is the same warp).
using DrawParametersFn = void (*)(CDistortionDraws&, CCaptchaDistortion&);
// The index is the mode number used by m_nDistortionMode and by the bits of m_nDistortionModes, so
// new modes belong at the end.
constexpr DrawParametersFn kDistortionModes[] = {&DrawWaves};
constexpr int32_t kModeCount = static_cast<int32_t>(std::size(kDistortionModes));

bool HasMode(int32_t mode) { return mode >= 0 && mode < kModeCount; }

// Shifting a 32-bit value by a negative count or by 32 or more is undefined, so the bit setters
// and getters test the number here first.
bool ValidBit(int32_t n) { return n >= 0 && n < 32; }

// A value that cannot be converted to text gives an empty string, not an error.
std::u16string TextOfValue(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
  return std::u16string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// The search resumes behind the inserted text, so a replacement is not itself searched: "2121"
// becomes "uu". The text to find must not be empty, or the loop would not end.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

CCaptchaControl::CCaptchaControl(CElement* owner) : CImageControl(owner) {}

CCaptchaControl::~CCaptchaControl() = default;

const uint16_t* CCaptchaControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kCaptchaPropertyRows));
  // The stride is in bytes: three 16-bit columns make 6. The count is in rows.
  stride = static_cast<int32_t>(sizeof(kCaptchaPropertyRows[0]));
  return kCaptchaPropertyRows[0];
}

CElementFacade* CCaptchaControl::CreateFacade() {
  auto* facade = new CCaptchaFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CPainter* CCaptchaControl::CreatePainter(int32_t mode) {
  return mode == kHelperKindPainter ? new CCaptchaPainter(&m_paintView) : nullptr;
}

CControlEventHelperBase* CCaptchaControl::CreateEventHelper(int32_t mode) {
  return mode == kBrowserHelperMode ? new CCaptchaEventHelper(*this, false) : nullptr;
}

CControlEventHelperBase* CCaptchaControl::CreateDefaultEventHelper() { return new CCaptchaEventHelper(*this, true); }

bool CCaptchaControl::CPaintView::IsDesignTime() { return HasHostFlag4(); }

// --- Settings ---

void CCaptchaControl::SetClassEnabled(int32_t n, bool on) {
  if (!ValidBit(n)) return;
  const uint32_t bit = 1u << n;
  // The bits are changed as unsigned because bit 31 is the sign bit of the stored integer.
  m_nClasses = static_cast<int32_t>(on ? (uint32_t(m_nClasses) | bit) : (uint32_t(m_nClasses) & ~bit));
}

bool CCaptchaControl::IsClassEnabled(int32_t n) const { return ValidBit(n) && ((uint32_t(m_nClasses) >> n) & 1u); }

void CCaptchaControl::SetModeAllowed(int32_t n, bool on) {
  if (!ValidBit(n)) return;
  const uint32_t bit = 1u << n;
  m_nDistortionModes =
      static_cast<int32_t>(on ? (uint32_t(m_nDistortionModes) | bit) : (uint32_t(m_nDistortionModes) & ~bit));
}

bool CCaptchaControl::IsModeAllowed(int32_t n) const {
  return ValidBit(n) && ((uint32_t(m_nDistortionModes) >> n) & 1u);
}

// --- The challenge ---

std::u16string CCaptchaControl::MakeChallengeText() {
  // No class among the three: digits, so that there is always something to draw from.
  const int32_t classes = (m_nClasses & kClassBits) ? (m_nClasses & kClassBits) : (1 << kCaptchaDigits);
  // The enabled classes are treated as one long alphabet, and total is its length.
  int32_t total = 0;
  for (size_t c = 0; c < std::size(kCharacterClasses); ++c) {
    if (classes & (1 << c)) total += kCharacterClasses[c].nCount;
  }
  // The stored length is not limited when it is set, so it is limited here. A negative one gives
  // an empty challenge, for which no characters are drawn and which no answer matches.
  const int32_t length = std::clamp(m_nLength, 0, kCaptchaMaxLength);
  std::u16string text(size_t(length), u'0');
  for (char16_t& character : text) {
    // The deterministic mode repeats; a served challenge is unpredictable.
    uint32_t n = HasHostFlag4() ? NextSharedCaptchaRandom() % uint32_t(total) : RandomBelow(uint32_t(total));
    // Finds the class that position n falls in by subtracting the size of each enabled class
    // passed. With lower case and digits on, total is 32; n = 25 is beyond the 22 letters, leaves
    // 3, and picks the digit 3.
    for (size_t c = 0; c < std::size(kCharacterClasses); ++c) {
      if (!(classes & (1 << c))) continue;
      if (n < uint32_t(kCharacterClasses[c].nCount)) {
        character = kCharacterClasses[c].pszAlphabet[n];
        break;
      }
      n -= uint32_t(kCharacterClasses[c].nCount);
    }
  }
  return text;
}

void CCaptchaControl::NewChallenge() {
  if (!HasHostFlag4()) NoteImageToRequest();
  SetChallenge(MakeChallengeText());
}

int32_t CCaptchaControl::ApplyPendingValue(int32_t /*flags*/) {
  // A pending value set from outside never becomes the challenge, nor stays in the
  // page's saved state.
  CValue none;
  CControl::SetProperty16(none);
  NewChallenge();
  return 1;
}

// Text and distortion are replaced together. The preview is recognised by its text alone, which
// switches the draws to the fixed-seed generator.
void CCaptchaControl::SetChallenge(std::u16string_view text) {
  m_sChallenge.assign(text);
  SetRedraw();
  const bool preview = m_sChallenge == kCaptchaPreviewText;
  DrawDistortion(preview);
}

void CCaptchaControl::DrawDistortion(bool preview) {
  CLaggedGenerator own(kPreviewSeed);
  CDistortionDraws draws(preview ? &own : nullptr);
  if (m_nDistortionMode == kCaptchaRandomMode) {
    m_nCurrentMode = 0;
    if (m_nDistortionModes & 1) {
      (void)draws.Step();
      for (int32_t mode = 0; mode < kModeCount; ++mode) {
        if (IsModeAllowed(mode)) {
          m_nCurrentMode = mode;
          break;
        }
      }
    }
  } else {
    // A mode number without a table entry falls back to 0, which keeps the index into
    // kDistortionModes in range.
    m_nCurrentMode = HasMode(m_nDistortionMode) ? m_nDistortionMode : 0;
  }
  // Starts from the default values, so nothing of the previous distortion is left in a member that
  // the mode does not set.
  m_oDistortion = CCaptchaDistortion{};
  kDistortionModes[m_nCurrentMode](draws, m_oDistortion);
}

void CCaptchaControl::SetChallengeBlock(const uint8_t* bytes, int32_t size) {
  if (!bytes || size <= 0) return;
  // Overwrites the distortion parameters only; the challenge text stays. At most kCaptchaBlockSize
  // bytes are taken, and a shorter block leaves the remaining bytes as they were.
  std::memcpy(&m_oDistortion, bytes, size_t(std::min(size, kCaptchaBlockSize)));
  SetRedraw();
}

std::u16string CCaptchaControl::Normalise(std::u16string_view text) {
  std::u16string out(text);
  // With exactly one letter class on, letter case distinguishes nothing in a generated challenge,
  // so the text is folded. With both on, case is part of the answer; with neither, a generated
  // challenge has only digits.
  if (IsClassEnabled(kCaptchaLowerCase) != IsClassEnabled(kCaptchaUpperCase)) {
    (void)BrowserServicesOf(*this).MapUnicodeText(out, kUnicodeMapFold);
  }
  for (char16_t& c : out) {
    for (const CLookAlike& pair : kLookAlikes) {
      if (c == pair.cTyped) {
        c = pair.cCompared;
        break;
      }
    }
  }
  ReplaceAll(out, u"21", u"u");
  return out;
}

bool CCaptchaControl::CheckAnswer(std::u16string_view answer) {
  // Must be computed before NewChallenge, which overwrites m_sChallenge. An empty expected text is
  // refused below, since an empty answer would otherwise match it.
  const std::u16string expected = Normalise(m_sChallenge);
  const bool right = !expected.empty() && Normalise(answer) == expected;
  // Good once: the next answer is to a new challenge.
  NewChallenge();
  return right;
}

void CCaptchaControl::ShowPreview() {
  // When the preview is already the challenge, nothing is redrawn or drawn at random again.
  if (m_sChallenge != kCaptchaPreviewText) SetChallenge(kCaptchaPreviewText);
}

// --- Properties ---

void CCaptchaControl::SetProperty1(const CValue& value) { SetChallenge(TextOfValue(value)); }

void CCaptchaControl::GetProperty1(CValue& result) { RequireRefOk(result.SetText(m_sChallenge.c_str())); }

void CCaptchaControl::SetProperty7(const CValue& value) {
  // The length affects only texts generated afterwards, hence the new challenge that follows.
  m_nLength = ValueToIntegerOrDefault(this, true, value, kCaptchaDefaultLength, kCaptchaDefaultLength);
  NewChallenge();
}

void CCaptchaControl::GetProperty7(CValue& result) { result.SetInt(m_nLength); }

void CCaptchaControl::SetProperty10(const CValue& value) {
  CImageControl::SetProperty10(value);
  SetRedraw();
}

void CCaptchaControl::SetProperty11(const CValue& value) {
  CImageControl::SetProperty11(value);
  SetRedraw();
}

// The challenge is never shown as text: the displayed value is empty.
void CCaptchaControl::GetProperty21(CValue& result) { RequireRefOk(result.SetText(u"")); }

void CCaptchaControl::SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText,
                              uint32_t colour) {
  CImageControl::SetFont(font, sizeText, faceText, colour);
  SetRedraw();
}

void CCaptchaControl::OnInnerSizeChanged(int32_t oldWidth, int32_t oldHeight, int32_t newWidth, int32_t newHeight,
                                         int32_t flag) {
  // The flag is down while the base class handles the new size and is raised again afterwards, so
  // a redraw is requested whatever the base does.
  m_bRedraw = 0;
  CImageControl::OnInnerSizeChanged(oldWidth, oldHeight, newWidth, newHeight, flag);
  SetRedraw();
}

bool CCaptchaControl::IsGeneratedImage(const CValue& /*value*/, int32_t /*property*/, int32_t /*flags*/) {
  return true;
}

// --- Drawing ---

void CCaptchaControl::SetRedraw() {
  m_bRedraw = 1;
  ReleaseCachedDrawings();
  MarkImageChanged();
}

void CCaptchaControl::Draw(CDrawContext& context, bool /*transparent*/) {
  // Cleared before drawing, so a redraw requested while drawing is not lost.
  m_bRedraw = 0;
  DrawChallenge(context);
}

void CCaptchaControl::DrawChallenge(CDrawContext& context) {
  IPaintSurface* surface = context.GetSurface();
  if (!surface) return;
  const int32_t width = GetInnerWidth();
  const int32_t height = GetInnerHeight();
  uint32_t background = FindBackgroundColour(false);
  // A value with any bit set in its top byte is not used as a plain RGB colour; white replaces it.
  // The same background then fills the target and the scratch surface and is passed to the warp.
  if (background & 0xFF000000u) background = kWhite;
  const CBrushSpec brush(background);
  surface->FillRect(&brush, 0, context.GetX(), context.GetY(), width, height);
  DrawPicture(surface, context.GetX(), context.GetY(), width, height, background);
}

namespace {

// The characters in the reverse order; a surrogate pair keeps its own.
void ReverseCharacters(std::u16string& text) {
  // For the units A, high, low the reversal gives low, high, A, and the loop below restores the
  // pair to high, low, A.
  std::reverse(text.begin(), text.end());
  // A surrogate pair stays in its order: reversed, its low half comes first.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] >= 0xDC00 && text[i] <= 0xDFFF && text[i + 1] >= 0xD800 && text[i + 1] <= 0xDBFF) {
      std::swap(text[i], text[i + 1]);
      ++i;
    }
  }
}

}  // namespace

std::u16string CCaptchaControl::TextInDrawingOrder() {
  std::u16string text = m_sChallenge;
  // ASCII text is returned as it is without asking the locale. Generated challenges consist of
  // letters and digits and always leave here.
  if (std::none_of(text.begin(), text.end(), [](char16_t c) { return c > 127; })) return text;
  IHostLocale* locale = GetLocale();
  const bool reversed = locale && locale->IsRightToLeft();
  if (locale) locale->Release();
  if (reversed) ReverseCharacters(text);
  return text;
}

void CCaptchaControl::DrawPicture(IPaintSurface* target, int32_t x, int32_t y, int32_t width, int32_t height,
                                  uint32_t background) {
  if (width <= 0 || height <= 0 || m_sChallenge.empty()) return;
  // The characters are drawn undistorted on a surface of the picture's own size, so coordinates
  // there start at 0, 0 while x and y apply only to the target.
  const CPaintHold<IPaintSurface> scratch{CreatePaintSurface(CPaintSize{width, height}, 0, 0)};
  if (!scratch.p) return;
  const CBrushSpec brush(background);
  scratch.p->FillRect(&brush, 0, 0, 0, width, height);

  LOGFONTW logFont{};
  try {
    GetFont(logFont, nullptr, nullptr);
  } catch (...) {
    logFont = LOGFONTW{};  // the painter's default font
  }
  const CPaintHold<IPaintFontObject> font{scratch.p->CreateFontObject()};
  if (font.p) (void)font.p->SetLogFont(logFont);
  uint32_t colour = kBlack;
  GetTextColour(colour);
  if (colour & 0xFF000000u) colour = kBlack;
  CTextDrawOptions options;
  options.nHorizontalMode = CTextDrawOptions::kAlignLeft;
  options.nColour = colour;

  // Each character's advance and height, then the row centred on the clipped width.
  struct CGlyph {
    char16_t text[2];
    int32_t nAdvance;
    int32_t nHeight;
  };
  std::vector<CGlyph> glyphs;
  const std::u16string shownText = TextInDrawingOrder();
  glyphs.reserve(shownText.size());
  int64_t total = 0;
  int32_t tallest = 0;
  for (const char16_t c : shownText) {
    CGlyph glyph{{c, 0}, 0, 0};
    RECT box{0, 0, 0, 0};
    scratch.p->MeasureText(&options, font.p, glyph.text, &box);
    // The smallest advance equals the overlap, so the step to the next character is never
    // negative: a box 2 pixels wide counts as 3 and moves on by 0, one 12 wide moves on by 9.
    glyph.nAdvance = box.right - box.left < kCountedFrom ? kNarrowest : box.right - box.left;
    glyph.nHeight = box.bottom - box.top;
    total += glyph.nAdvance - kOverlap;
    tallest = std::max(tallest, glyph.nHeight);
    glyphs.push_back(glyph);
  }
  // Three characters 12 wide total 27, so in a width of 100 the row starts at 36. A row wider than
  // the picture is counted as the full width, starts at 0 and runs past the right edge.
  const auto shown = static_cast<int32_t>(std::min<int64_t>(width, total));
  int32_t left = (width - shown) / 2;
  // The tallest character is centred and the others share its top edge. The value is negative when
  // that character is taller than the picture.
  const int32_t top = (height - tallest) / 2;
  for (const CGlyph& glyph : glyphs) {
    const RECT box{left, top, left + glyph.nAdvance, top + glyph.nHeight};
    scratch.p->DrawText(font.p, &options, glyph.text, &box);
    left += glyph.nAdvance - kOverlap;
  }

  std::vector<uint32_t> source(size_t(width) * size_t(height));
  std::vector<uint32_t> destination(source.size());
  // If either read fails, the target keeps the plain background that DrawChallenge has already
  // filled in.
  if (!scratch.p->ReadPixels(0, 0, width, height, source.data()) ||
      !target->ReadPixels(x, y, width, height, destination.data())) {
    return;
  }
  // The destination already holds the target's pixels, so any that the warp leaves alone are
  // written back unchanged.
  WarpCaptchaPixels(m_oDistortion, source.data(), destination.data(), width, height, background);
  (void)target->WritePixels(x, y, width, height, destination.data());
}

// --- Saved state ---

void CCaptchaControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeCaptcha);
  CImageControl::SaveState(stream, level);
  // LoadState makes the same test, so both sides agree on whether the block is present. The order
  // and kind of the four writes must match the reads there.
  if (level.nLevelType != -1) return;
  CRichBlockWriter block(stream, kCaptchaVersion);
  stream.WriteDword(m_nLength);
  stream.WriteIntArray(&m_nClasses, 1);
  stream.WriteDword(m_nDistortionMode);
  stream.WriteIntArray(&m_nDistortionModes, 1);
  block.End();
}

void CCaptchaControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeCaptcha);
  CImageControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  CRichBlockReader block(stream, kCaptchaOldestVersion, kCaptchaNewestVersion);
  // As a bit set, -1 has all 32 bits on, so wherever this default is used every class or mode
  // counts as enabled.
  constexpr int32_t kMissingWord = -1;
  const int32_t length = stream.ReadDwordValue();
  int32_t classes = 0;
  (void)stream.ReadIntArray(&classes, 1, &kMissingWord);
  const int32_t mode = stream.ReadDwordValue();
  int32_t modes = 0;
  (void)stream.ReadIntArray(&modes, 1, &kMissingWord);
  block.End();
  // The members are assigned only after the whole block has been read, so an exception while
  // reading it leaves these four settings as they were.
  m_nLength = length;
  m_nClasses = classes;
  m_nDistortionMode = mode;
  m_nDistortionModes = modes;
  SetImageKind(kImageKindAuto);
}

}  // namespace qz
