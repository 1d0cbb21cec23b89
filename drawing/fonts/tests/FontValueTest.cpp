/*
 * Pins down how a font record behaves: its defaults, its conversion to and from LOGFONTW, its
 * colour mapping, and its release through the operations table it carries. The conversion tests go
 * both ways, feeding a LOGFONTW that one call filled or the test altered into the other call, so a
 * change to either direction shows up here.
 */
#include "drawing/fonts/FontValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qz {
namespace {

TEST(FontValueTest, NewRecordHoldsTheDefaults) {
  CFontValue value;
  EXPECT_EQ(std::u16string(value.szFace), u"Arial");
  EXPECT_EQ(value.nRefCount, 0);
  EXPECT_EQ(value.nStyle, kFontStyleNew);
  EXPECT_EQ(value.nSize, 12);
  EXPECT_EQ(value.nAngle, 0);
  EXPECT_EQ(value.nColour, -3);
  EXPECT_EQ(value.nRecordSize, int32_t(sizeof(CFontValue)));
  EXPECT_EQ(value.nCharSet, 1u);
  EXPECT_EQ(value.anReserved[0] | value.anReserved[1] | value.anReserved[2], 0);
  // The record's own bytes: the face field ends with zeros up to its last character.
  for (int i = 5; i < kFaceNameSize; ++i) EXPECT_EQ(value.szFace[i], 0);
}

TEST(FontValueTest, ToLogFontAndBack) {
  CFontValue value;
  value.nStyle = kFontStyleNew | kFontStyleBold | kFontStyleItalic | kFontStyleUnderline | kFontStyleStrikeOut;
  value.nAngle = 45;
  value.nCharSet = 0xABCD00EE;
  LOGFONTW font;
  // Filling with 0x5A makes a field that ToLogFont leaves unwritten fail the zero checks below,
  // the last face character included.
  std::memset(&font, 0x5A, sizeof font);
  value.ToLogFont(font);
  EXPECT_EQ(font.lfHeight, -16);
  EXPECT_EQ(font.lfWidth, 0);
  EXPECT_EQ(font.lfEscapement, 450);
  EXPECT_EQ(font.lfOrientation, 450);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 1);
  EXPECT_EQ(font.lfStrikeOut, 1);
  EXPECT_EQ(font.lfCharSet, 0xEE);
  EXPECT_EQ(font.lfOutPrecision | font.lfClipPrecision | font.lfQuality | font.lfPitchAndFamily, 0);
  EXPECT_EQ(std::u16string(font.lfFaceName), u"Arial");
  EXPECT_EQ(font.lfFaceName[kFaceNameSize - 1], 0);

  CFontValue back;
  back.nCharSet = 0xABCD0001;
  back.FromLogFont(font);
  EXPECT_EQ(back.nSize, 12);
  // The style is rebuilt from the LOGFONTW alone, so the kFontStyleNew bit set on the first record
  // does not come back.
  EXPECT_EQ(back.nStyle, kFontStyleBold | kFontStyleItalic | kFontStyleUnderline | kFontStyleStrikeOut);
  EXPECT_EQ(back.nAngle, 45);
  EXPECT_EQ(back.nCharSet, 0xABCD00EEu);  // the upper bytes kept

  // Weight 600 must not count as bold, though 700 does. Height -13 gives 13 * 3 / 4 = 9.75,
  // expected as 10, the same ratio that turned 12 into -16.
  font.lfWeight = 600;
  font.lfOrientation = 459;
  font.lfHeight = -13;
  back.FromLogFont(font);
  EXPECT_EQ(back.nStyle & kFontStyleBold, 0u);
  EXPECT_EQ(back.nAngle, 45);
  EXPECT_EQ(back.nSize, 10);
}

TEST(FontValueTest, LongFacesStayTerminated) {
  LOGFONTW font{};
  for (int i = 0; i < kFaceNameSize; ++i) font.lfFaceName[i] = u'W';  // no terminator
  CFontValue value;
  value.FromLogFont(font);
  EXPECT_EQ(std::u16string(value.szFace), std::u16string(31, u'W'));
  for (int i = 0; i < kFaceNameSize; ++i) value.szFace[i] = u'V';
  value.ToLogFont(font);
  EXPECT_EQ(std::u16string(font.lfFaceName), std::u16string(31, u'V'));
}

TEST(FontValueTest, ElementColours) {
  const struct {
    uint32_t element;
    int32_t value;
  } toValue[] = {{0xFBADC0DE, -3}, {0xFF000000, -1}, {0xFF000001, -1}, {0xFFFFFFFF, -1},
                 {0x00123456, 0x123456}, {0xF1000000, 0xFFFFFF}, {0x01000000, 0xFFFFFF}};
  for (const auto& c : toValue) EXPECT_EQ(CFontValue::ColourFromElement(c.element), c.value) << c.element;
  // Only -3 has its own element value in both directions. -1 goes out as 0xFFFFFFFF, although
  // 0xFF000000 and 0xFF000001 also come in as -1.
  EXPECT_EQ(CFontValue::ColourToElement(-3), 0xFBADC0DEu);
  EXPECT_EQ(CFontValue::ColourToElement(0x123456), 0x123456u);
  EXPECT_EQ(CFontValue::ColourToElement(-1), 0xFFFFFFFFu);
}

TEST(FontValueTest, ReleaseDeletesAtZero) {
  CFontValue* value = CFontValue::Create();
  value->nRefCount = 2;  // the host's references
  value->pOps->pfnRelease(value);
  EXPECT_EQ(value->nRefCount, 1);
  // The record must not be touched after this call, which takes the count from 1 to 0.
  value->pOps->pfnRelease(value);  // deleted: the sanitizer build sees a leak otherwise
  CFontValue* other = CFontValue::Create();
  other->pOps->pfnDestroy(other);
}

}  // namespace
}  // namespace qz
