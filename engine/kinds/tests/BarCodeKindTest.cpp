// Bar codes on the production road: made by their catalogue row on a page attached to
// the stand-in host, their alignment fields kept in the flags word, their value handed
// to the stand-in "CodeBarre" service, their saved block read back at every version and
// refused when bad, and their picture drawn by the service on the stand-in painter.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/barcode/BarCodeControl.h"
#include "controls/rich/barcode/BarCodeFacade.h"
#include "drawing/painters/tests/SymbolScanner.h"
#include "drawing/palette/tests/PaletteTestSupport.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/BarCodeKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "engine/kinds/tests/PngTestSupport.h"
#include "engine/PageEngine.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"

namespace qz::test {
namespace bar_code_kind_test {

using Lines = std::vector<std::string>;

class BarCodeKindTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    ASSERT_TRUE(StandInDrawing().IsLoaded());
    StandInDrawing().Reset();
  }
  void TearDown() override {
    AjaxFixture::TearDown();
    StandInDrawing().Reset();
  }
  CBarCodeKind* BarCode(const char* alias = "BCOD_Article") {
    return AddKind<CBarCodeKind>(m_page, kTypeBarCode, alias);
  }
  // The service's calls of one operation.
  static size_t Calls(const char* operation) {
    const Lines log = StandInDrawing().BarCodeLog();
    return size_t(std::count_if(log.begin(), log.end(),
                                [&](const std::string& line) { return line.rfind(operation, 0) == 0; }));
  }
};

TEST_F(BarCodeKindTest, AlignmentsAreFieldsOfTheFlagsWord) {
  CBarCodeKind* code = BarCode();
  EXPECT_EQ(code->Parameters().GetFlags(), kBarCodeDefaultFlags);
  EXPECT_EQ(ValueText(code, 53), "1");
  EXPECT_EQ(ValueText(code, 54), "1");
  struct CCase {
    int32_t property;
    CValue value;
    uint32_t flags;  // the word after the write
    const char* read;
  };
  const CCase cases[] = {
      {54, IntValue(2), 0x12800000, "2"},  // bit 23 alone of 22..24
      {54, IntValue(0), 0x13000000, "0"},
      {54, IntValue(1), 0x12400000, "1"},
      {53, IntValue(2), 0x18400000, "2"},  // bit 27 alone of 25..27
      {53, CValue(), 0x14400000, "0"},     // an empty value counts as 0
      {53, IntValue(3), 0x14400000, "0"},  // out of range: nothing changes
      {54, IntValue(-1), 0x14400000, "1"},
      {54, IntValue(32), 0x14400000, "1"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.property);
    code->SetPropertyByNumber(c.property, c.value, 0);
    EXPECT_EQ(code->Parameters().GetFlags(), c.flags);
    EXPECT_EQ(ValueText(code, c.property), c.read);
  }
}

TEST_F(BarCodeKindTest, TheValueGoesToTheServiceAndColoursRebuildOnlyWhenChanged) {
  CBarCodeKind* code = BarCode();
  EXPECT_EQ(ValueText(code, 1), "01234567890");
  code->SetSize(60, 20);
  const size_t before = Calls("Encode");
  code->SetPropertyByNumber(1, TextValue("9780201379624"), 0);
  EXPECT_EQ(ValueText(code, 1), "9780201379624");
  EXPECT_EQ(Calls("Encode"), before + 1);
  EXPECT_TRUE(code->HasPicture());

  const size_t checks = Calls("Check");
  code->SetBackColour(kBarCodeWhite);  // its current colour
  EXPECT_EQ(Calls("Check"), checks);
  code->SetBackColour(0x00FF00);
  EXPECT_EQ(Calls("Check"), checks + 1);
  uint32_t colour = 0;
  code->GetBackColour(colour);
  EXPECT_EQ(colour, 0x00FF00u);
  // The default colour given as -3 is a change even when it is the colour held.
  code->SetPropertyByNumber(11, IntValue(-3), 0);
  const size_t defaults = Calls("Check");
  EXPECT_EQ(defaults, checks + 2);
  code->SetPropertyByNumber(11, IntValue(-3), 0);
  EXPECT_EQ(Calls("Check"), defaults + 1);
  code->SetPropertyByNumber(10, IntValue(-3), 0);
  code->SetPropertyByNumber(10, IntValue(-3), 0);
  EXPECT_EQ(Calls("Check"), defaults + 3);

  CIfacePtr<CElementFacade> facade(code->GetFacade());
  auto* barCode = dynamic_cast<CBarCodeFacade*>(facade.Get());
  ASSERT_NE(barCode, nullptr);
  barCode->SetKindWord(4);  // the value is given again
  EXPECT_EQ(Calls("Encode"), before + 2);
  EXPECT_EQ(barCode->GetKindWord(), 4);
  EXPECT_EQ(std::u16string(barCode->GetText()), u"9780201379624");

  // Without the service no picture, and the value is still the control's.
  StandInDrawing().SetBarCodeAvailable(false);
  CBarCodeKind* none = BarCode("BCOD_Sans");
  none->SetPropertyByNumber(1, TextValue("42"), 0);
  EXPECT_FALSE(none->HasPicture());
  EXPECT_EQ(ValueText(none, 1), "42");
}

std::vector<uint8_t> BarCodeBlock(int32_t version) {
  return LevelBlock(version, [&](CSerialStream& s) {
    s.WriteFields(int32_t(7), int32_t(0x11000000));
    if (version >= 2) s.WriteFields(int32_t(3), int32_t(4));
    if (version >= 3) s.WriteDword(5);
  });
}

TEST_F(BarCodeKindTest, TheBlockLoadsAtEveryVersionAndBadOnesAreRefused) {
  CPage* loaded = LoadedBackPage(u"PAGE_Codes", [](CPage* page) {
    auto* code = AddKind<CBarCodeKind>(page, kTypeBarCode, "BCOD_Article");
    code->Parameters().SetKind(9);
    code->SetPropertyByNumber(53, IntValue(2), 0);
    code->Parameters().m_nSecondOption = 6;
    code->Parameters().m_nExtension = 11;
  });
  auto* code = dynamic_cast<CBarCodeKind*>(loaded->FindElementByName("BCOD_Article", false));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->Parameters().GetKind(), 9);
  EXPECT_EQ(ValueText(code, 53), "2");
  EXPECT_EQ(code->Parameters().m_nSecondOption, 6);
  EXPECT_EQ(code->Parameters().m_nExtension, 11);
  loaded->Release();

  struct CVersion {
    int32_t version;
    int32_t options;  // the first option read back
    intptr_t extension;
  };
  for (const CVersion& v : {CVersion{1, 0, 0}, CVersion{2, 3, 0}, CVersion{3, 3, 5}, CVersion{101, 3, 5}}) {
    CBarCodeKind* old = BarCode("BCOD_Ancien");
    ASSERT_EQ(LoadErrorOf(old, WithLastBlock(old, kBarCodeVersion, BarCodeBlock(v.version))), 0) << v.version;
    EXPECT_EQ(old->Parameters().GetKind(), 7);
    EXPECT_EQ(ValueText(old, 54), "0");
    EXPECT_EQ(old->Parameters().m_nFirstOption, v.options) << v.version;
    EXPECT_EQ(old->Parameters().m_nExtension, v.extension) << v.version;
  }

  std::vector<uint8_t> cut = BarCodeBlock(kBarCodeVersion);
  cut.resize(cut.size() - 2);
  std::vector<uint8_t> overrun = BarCodeBlock(kBarCodeVersion);
  const int32_t shortLength = 12;  // the length word and two of the five words
  std::memcpy(overrun.data() + 4, &shortLength, 4);
  struct CCase {
    const char* what;
    std::vector<uint8_t> block;
    int32_t error;
  };
  const CCase cases[] = {
      {"0", BarCodeBlock(0), errors::kErrVersionTooOld},
      {"102", BarCodeBlock(102), errors::kErrVersionTooNew},
      {"cut", cut, errors::kErrStreamOverrun},
      {"read beyond its length", overrun, errors::kErrStreamOverrun},
  };
  for (const CCase& c : cases) {
    CBarCodeKind* refused = BarCode("BCOD_Refus");
    refused->Parameters().SetKind(42);
    EXPECT_EQ(LoadErrorOf(refused, WithLastBlock(refused, kBarCodeVersion, c.block)), c.error) << c.what;
    EXPECT_EQ(refused->Parameters().GetKind(), 42) << c.what;
  }
}

TEST_F(BarCodeKindTest, TheClientStateIsTheImageFamilysWithItsOwnDrawer) {
  CBarCodeKind* code = BarCode();
  CKindQuery query(kQueryStaticMembers);
  CHostValueAnswer answer;
  ASSERT_EQ(AnswerValueQuery(code->GetBarCodeState(), query, answer), 1);
  EXPECT_EQ(TextOf(answer.oValue), "{\"m_nTemporisation\":1000}");
  const size_t before = Calls("SetOptionA");
  EXPECT_EQ(code->GetBarCodeState().Drawing().SetOptionA(3), 1);
  EXPECT_EQ(Calls("SetOptionA"), before + 1);
}

// The control's picture as the manager renders it (PNG), read by a scanner: the
// symbols it finds, each as "TYPE:data".
Lines ScannedSymbols(CBarCodeKind* code, IPageEngineMain* main) {
  CIfacePtr<CElementFacade> facade(code->GetFacade());
  int source = 0;
  CValue out;
  int32_t imageKind = -1;
  CXError error;
  if (main->RenderControlImage(facade.Get(), &source, 0, out, imageKind, &error) != 1) return {"no picture"};
  CRefBuffer buffer;
  if (out.GetBinary(buffer) != kValueDone) return {"no bytes"};
  cairo_surface_t* picture = png_support::SurfaceOfPng(buffer.GetBytes(), size_t(buffer.GetLength()));
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    return {"not a PNG"};
  }
  const Lines found = ScanSymbols(picture);
  cairo_surface_destroy(picture);
  return found;
}

// The picture is the symbol of the value and its type: a scanner reads the value back.
// At the size the demonstration page gives its bar code (220 x 70, the picture its host
// serves) too: the symbol is drawn at no less than two pixels a module, with the digits
// under the bars where the symbology has them.
TEST_F(BarCodeKindTest, AScannerReadsTheValueBackFromThePicture) {
  IPageEngineMain* main = Manager().GetMainInterface();
  const struct {
    int32_t width, height;
    int32_t kind;
    const char* value;
    const char* read;  // what the scanner finds
  } cases[] = {
      {480, 240, 1, "9780201379624", "EAN-13:9780201379624"},
      {480, 240, 1, "01234567890", "UPC-A:012345678905"},  // padded to 0012345678905, which is a UPC-A
      {480, 240, 2, "9638507", "EAN-8:96385074"},
      {480, 240, 3, "03600029145", "UPC-A:036000291452"},
      {480, 240, 5, "CODE-39 A", "CODE-39:CODE-39 A"},
      {480, 240, 6, "Hello, 128!", "CODE-128:Hello, 128!"},
      {480, 240, 7, "12345678", "I2/5:12345678"},
      {480, 240, 9, "CODE 93", "CODE-93:CODE 93"},
      {480, 240, 10, "https://example.org/article?n=42", "QR-Code:https://example.org/article?n=42"},
      {220, 70, 1, "036000291452", "UPC-A:360002914522"},  // an EAN-13 that starts with 0 is a UPC-A
      {220, 70, 1, "9780201379624", "EAN-13:9780201379624"},
      {220, 70, 6, "AB-42", "CODE-128:AB-42"},
      {220, 70, 10, "https://example.org/article?n=42", "QR-Code:https://example.org/article?n=42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + std::to_string(c.kind) + " " +
                 c.value);
    CBarCodeKind* code = BarCode("BCOD_Lu");
    code->SetSize(c.width, c.height);
    CIfacePtr<CElementFacade> facade(code->GetFacade());
    dynamic_cast<CBarCodeFacade*>(facade.Get())->SetKindWord(c.kind);
    code->SetPropertyByNumber(1, TextValue(c.value), 0);
    EXPECT_TRUE(code->HasPicture());
    EXPECT_EQ(std::u16string(code->GetModelMessage()), u"");
    EXPECT_EQ(ScannedSymbols(code, main), Lines{c.read});
  }
  // The colours are the control's: dark bars on a light background still scan.
  CBarCodeKind* coloured = BarCode("BCOD_Couleur");
  coloured->SetSize(480, 240);
  coloured->SetTextColour(0x400000);
  coloured->SetBackColour(0xC0FFFF);
  coloured->SetPropertyByNumber(1, TextValue("9780201379624"), 0);
  EXPECT_EQ(ScannedSymbols(coloured, main), Lines{"EAN-13:9780201379624"});
}

// A value its symbol cannot carry is refused through the module's property road (error
// 310151, the service's reason in its context): the control keeps its value, and its
// picture still scans as the last value's.
TEST_F(BarCodeKindTest, AValueItsSymbolCannotCarryIsRefusedAndThePictureKept) {
  IPageEngineMain* main = Manager().GetMainInterface();
  CBarCodeKind* code = BarCode();
  code->SetSize(220, 70);
  code->SetPropertyByNumber(1, TextValue("9780201379624"), 0);
  ASSERT_EQ(ScannedSymbols(code, main), Lines{"EAN-13:9780201379624"});
  CIfacePtr<CElementFacade> facade(code->GetFacade());
  for (const char* refused : {"9780201379623" /* a wrong check digit */, "ABC-123", "97802013796241234567"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(main->SetPropertyByNumber(facade.Get(), 1, TextValue(refused)), 0);
    try {
      code->SetPropertyByNumber(1, TextValue(refused), 0);
      ADD_FAILURE() << "taken";
    } catch (const CXError& error) {
      EXPECT_EQ(error.GetId(), errors::kErrBadPropertyValue);
      EXPECT_NE(std::u16string(error.GetContext()), u"");
    }
    EXPECT_EQ(ValueText(code, 1), "9780201379624");
    EXPECT_TRUE(code->HasPicture());
    EXPECT_EQ(ScannedSymbols(code, main), Lines{"EAN-13:9780201379624"});
  }
  // A type the service does not draw takes no value: the value stays, without a picture.
  dynamic_cast<CBarCodeFacade*>(facade.Get())->SetKindWord(99);
  EXPECT_EQ(main->SetPropertyByNumber(facade.Get(), 1, TextValue("42")), 0);
  EXPECT_EQ(ValueText(code, 1), "9780201379624");
  EXPECT_FALSE(code->HasPicture());
  EXPECT_EQ(ScannedSymbols(code, main), Lines{});
}

}  // namespace bar_code_kind_test
}  // namespace qz::test
