// The painter root and the small painters, drawn through the stand-in painter and
// bar-code services; the controls are small recording doubles of the interfaces the
// control kinds implement.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "drawing/painters/BarCodePainter.h"
#include "drawing/painters/DashboardPainter.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintedControls.h"
#include "drawing/painters/RatingPainter.h"
#include "drawing/painters/SliderPainter.h"
#include "drawing/painters/tests/SymbolScanner.h"
#include "drawing/palette/tests/PaletteTestSupport.h"
#include "foundation/testing/TempDirectory.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

using Lines = std::vector<std::string>;
using SmallPaintersTest = test::DrawingServicesFixture;

// Gives the same left,top,right,bottom order, without spaces, that the expected strings in the box
// and drawer tests are written in.
std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The painter log's lines that start with one of the prefixes.
Lines Only(const Lines& lines, std::initializer_list<const char*> prefixes) {
  // Kept lines stay in log order, so a test can still check the sequence of calls after filtering.
  Lines kept;
  for (const std::string& line : lines) {
    for (const char* prefix : prefixes) {
      // rfind with start position 0 can match only at the beginning, which makes this a
      // starts-with test that does not search the rest of the line.
      if (line.rfind(prefix, 0) == 0) {
        kept.push_back(line);
        // Without the break, a line that matches two prefixes would be kept twice.
        break;
      }
    }
  }
  return kept;
}

// A surface the test owns, set as the context's explicit surface.
class CTestTarget {
 public:
  // x and y become the context's offset. Painters are expected to add it to their boxes, so a 100
  // x 40 control on a target at 10,5 draws in 10,5,110,45.
  CTestTarget(int32_t width, int32_t height, int32_t x = 0, int32_t y = 0)
      : m_surface(CreatePaintSurface(CPaintSize{width, height}, 0, 0)) {
    m_context.SetSurface(m_surface);
    m_context.SetOffset(x, y);
  }
  ~CTestTarget() {
    if (m_surface) m_surface->Release();
  }
  // A copy would hold the same surface pointer, and the second destructor would release it again.
  CTestTarget(const CTestTarget&) = delete;
  CTestTarget& operator=(const CTestTarget&) = delete;
  CDrawContext& Context() { return m_context; }
  IPaintSurface* Surface() const { return m_surface; }

 private:
  IPaintSurface* m_surface;
  CDrawContext m_context;
};

// The fields are public so a test can change the size between paints. The class is left open
// because the bar-code double derives from it.
class CPlainControl : public IPaintedControl {
 public:
  int32_t GetInnerWidth() override { return width; }
  int32_t GetInnerHeight() override { return height; }
  bool TestState4() override { return state4; }
  int32_t width = 100;
  int32_t height = 40;
  bool state4 = false;
};

// Implements just Paint, so that the root can be created while its other slots keep the behaviour
// under test.
class CRootOnly final : public CPainter {
 public:
  using CPainter::CPainter;
  void Paint(CDrawContext&) override {}
};

TEST_F(SmallPaintersTest, RootSlotsAndHelperAccessors) {
  CPlainControl control;
  CRootOnly root(&control);
  EXPECT_EQ(root.GetControl(), &control);
  EXPECT_EQ(root.GetHelperKind(), kHelperKindPainter);
  // The helper base is a subobject of the painter, so the cast gives the address that
  // GetRenderHelper must return.
  EXPECT_EQ(root.GetRenderHelper(), static_cast<CRenderHelperBase*>(&root));
  EXPECT_EQ(root.GetPainter(), &root);
  EXPECT_EQ(root.GetPainterSelf(), &root);
  EXPECT_EQ(root.GetQueryInterface(), nullptr);
  EXPECT_FALSE(root.IsSuspended());
  const int32_t zeros[] = {root.Reserved7(),  root.Reserved8(),  root.Reserved9(),  root.Reserved10(),
                           root.Reserved11(), root.Reserved17(), root.Reserved18(), root.Reserved19(),
                           root.Reserved21(), root.Reserved22()};
  for (int32_t zero : zeros) EXPECT_EQ(zero, 0);
  // These four calls have no result to check; the test only requires that the root accepts them
  // and returns.
  root.Reset();
  root.Notify(1, 0, 0);
  root.NotifyState(1, 0, 0);
  root.NotifyEx(1, 0, 0x80000000u, 0);

  // Asked through the helper base, the way a caller that knows no painter type would. The root
  // answers null in each of these slots, and a derived painter fills in just its own.
  CRenderHelperBase& helpers = *root.GetRenderHelper();
  EXPECT_EQ(helpers.GetOrganizerHelper(), nullptr);
  EXPECT_EQ(helpers.GetCalendarHelper(), nullptr);
  EXPECT_EQ(helpers.GetBarCodeDrawing(), nullptr);
  EXPECT_EQ(helpers.GetHelper3(), nullptr);
  EXPECT_EQ(helpers.GetMapHelper(), nullptr);
  EXPECT_EQ(helpers.GetSchedulerHelper(), nullptr);
  EXPECT_EQ(helpers.GetRangeSlider(), nullptr);

  CBarCodePainter barCode(nullptr);
  // The cast matters because an interface base can sit at a different address from the painter
  // object itself.
  EXPECT_EQ(barCode.GetRenderHelper()->GetBarCodeDrawing(), static_cast<IBarCodeDrawing*>(&barCode));
  CSliderPainter slider(nullptr);
  // A plain slider leaves this slot null, and the range slider below answers with itself. That
  // difference tells the two kinds apart.
  EXPECT_EQ(slider.GetRenderHelper()->GetRangeSlider(), nullptr);
  CRangeSliderPainter range(nullptr);
  EXPECT_EQ(range.GetRenderHelper()->GetRangeSlider(), &range);

  // Without a control, painting does nothing.
  CTestTarget target(10, 10);
  // Reset comes after the target is built, so creating its surface leaves no line in the log that
  // must be empty below.
  test::StandInPainter().Reset();
  barCode.Paint(target.Context());
  slider.Paint(target.Context());
  CRatingPainter(nullptr).Paint(target.Context());
  CDashboardPainter(nullptr).Paint(target.Context());
  EXPECT_EQ(Log(), Lines{});
  EXPECT_EQ(test::StandInDrawing().BarCodeLog(), Lines{});
}

// ---- bar code --------------------------------------------------------------------------------------

class CBarCodeDouble final : public CPlainControl, public IBarCodeControl, public IBarCodeParameters {
 public:
  int32_t GetInnerWidth() override { return width; }
  int32_t GetInnerHeight() override { return height; }
  // Fixed to false, so setting the inherited state4 field has no effect on this double.
  bool TestState4() override { return false; }
  // One object plays both the control and its parameters, which keeps the code text and colours
  // next to the box records.
  IBarCodeParameters* GetBarCodeParameters() override { return this; }
  // An arbitrary marker: it comes back as "value 77" in the service log, which proves the painter
  // passed the control's word on to Encode.
  intptr_t GetContextWord() override { return 77; }
  // Hands out an empty value and counts the reads, so a test can tell that one paint asks for the
  // value exactly once.
  void GetPendingValue(CValue& out) override {
    ++valueReads;
    out = CValue();
  }
  void SetBox(const RECT& box) override { boxes.push_back(RectText(box)); }
  int32_t GetKind() const override { return 1; }
  // The pointer stays valid only while text is unchanged, so a test sets the text before it
  // paints.
  const char16_t* GetCodeText() const override { return text.c_str(); }
  uint32_t GetBarColour() const override { return 0; }
  uint32_t GetBackgroundColour() const override { return 0xFFFFFF; }
  Lines boxes;
  std::u16string text;
  int valueReads = 0;
};

TEST_F(SmallPaintersTest, BarCodeFollowsTheServiceCallOrder) {
  const struct {
    const char* what;
    // Answers given by the service. For encode and natural, 0 means success and 1 ends the paint
    // with the message. For check, 1 goes on to the message text and natural size, while 0 skips
    // both and draws in the inner box.
    int32_t encode, check, natural, naturalWidth, naturalHeight;
    // The log without its closing Release. The inner box is 100 x 40: a natural size of 80 x 20
    // fits and is stretched to 10,5,110,45, while 150 x 60 is larger and gives 10,5,160,65.
    Lines calls;
    std::string message;
  } cases[] = {
      {"fits: stretched to the inner box",
       0,
       1,
       0,
       80,
       20,
       {"GetService", "Encode parameters value 77", "Check parameters", "GetMessageText", "GetNaturalSize",
        "SetRectangle 10,5,110,45", "SetRectangle 10,5,110,45", "Draw surface 0"},
       ""},
      {"larger: its natural size",
       0,
       1,
       0,
       150,
       60,
       {"GetService", "Encode parameters value 77", "Check parameters", "GetMessageText", "GetNaturalSize",
        "SetRectangle 10,5,160,65", "SetRectangle 10,5,160,65", "Draw surface 0"},
       ""},
      {"no size to look at",
       0,
       0,
       0,
       0,
       0,
       {"GetService", "Encode parameters value 77", "Check parameters", "SetRectangle 10,5,110,45", "Draw surface 0"},
       ""},
      {"encoding fails", 1, 1, 0, 0, 0, {"GetService", "Encode parameters value 77", "GetMessageText"}, "bad digit"},
      {"natural size fails",
       0,
       1,
       1,
       0,
       0,
       {"GetService", "Encode parameters value 77", "Check parameters", "GetMessageText", "GetNaturalSize"},
       "bad digit"},
  };
  for (const auto& c : cases) {
    test::StandInDrawing().Reset();
    test::StandInDrawing().SetBarCodeAnswer("Encode", c.encode);
    test::StandInDrawing().SetBarCodeAnswer("Check", c.check);
    test::StandInDrawing().SetBarCodeAnswer("GetNaturalSize", c.natural);
    test::StandInDrawing().SetBarCodeAnswer("NaturalWidth", c.naturalWidth);
    test::StandInDrawing().SetBarCodeAnswer("NaturalHeight", c.naturalHeight);
    // Set in every case, yet only the two failing cases expect to read it back from the painter;
    // the others expect an empty message.
    test::StandInDrawing().SetBarCodeMessage("bad digit");
    CBarCodeDouble control;
    {
      // The painter lives in an inner block because its destruction is what logs Release, and the
      // log is read after the block.
      CBarCodePainter painter(&control);
      CTestTarget target(200, 100, 10, 5);
      painter.Paint(target.Context());
      EXPECT_EQ(control.valueReads, 1) << c.what;
      // The control is told the moved inner box whatever the outcome, even when encoding fails or
      // the symbol is drawn larger than the box.
      EXPECT_EQ(control.boxes, Lines{"10,5,110,45"}) << c.what;
      EXPECT_EQ(std::u16string(painter.GetMessage()), std::u16string(c.message.begin(), c.message.end())) << c.what;
    }
    Lines expected = c.calls;
    // Added for every case: a painter that obtained the service must give it back, also after a
    // failed encode.
    expected.push_back("Release");
    EXPECT_EQ(test::StandInDrawing().BarCodeLog(), expected) << c.what;
  }
}

TEST_F(SmallPaintersTest, BarCodeDrawingInterfaceAndMissingService) {
  CBarCodeDouble control;
  {
    CBarCodePainter painter(&control);
    IBarCodeDrawing& drawing = *painter.GetBarCodeDrawing();
    // The absence of an Encode line in the log and the box 0,0,100,40 below confirm both halves of
    // this.
    EXPECT_TRUE(drawing.Prepare(nullptr));  // no value: no encoding, no target: no offset
    // The options are passed through with their sign and the service's 1 comes back; without a
    // service the same calls return 0 further down.
    EXPECT_EQ(drawing.SetOptionA(3), 1);
    EXPECT_EQ(drawing.SetOptionB(-4), 1);
  }
  // Release is the last entry because the painter has already been destroyed when the log is read.
  const Lines expected = {"GetService", "Check parameters", "SetOptionA 3", "SetOptionB -4", "Release"};
  EXPECT_EQ(test::StandInDrawing().BarCodeLog(), expected);
  EXPECT_EQ(control.boxes, Lines{"0,0,100,40"});

  test::StandInDrawing().Reset();
  // With no service, each entry point must fail quietly: Prepare and Draw return false, the
  // options return 0, and neither log gets a line.
  test::StandInDrawing().SetBarCodeAvailable(false);
  CBarCodePainter painter(&control);
  CTestTarget target(200, 100);
  // Clears the surface creation of the target just built, so the empty log checked below reflects
  // the painter alone.
  test::StandInPainter().Reset();
  painter.Paint(target.Context());
  EXPECT_FALSE(painter.Prepare(nullptr));
  EXPECT_FALSE(painter.Draw(target.Context()));
  EXPECT_EQ(painter.SetOptionA(1), 0);
  EXPECT_EQ(painter.SetOptionB(1), 0);
  EXPECT_EQ(test::StandInDrawing().BarCodeLog(), Lines{});
  EXPECT_EQ(Log(), Lines{});
  // Put back so that the setting does not outlast this test.
  test::StandInDrawing().SetBarCodeAvailable(true);
}

// Expects a surface with 4 bytes per pixel and coordinates inside it; nothing here checks the
// range.
uint32_t PixelAt(cairo_surface_t* png, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(png);
  // Rows may be padded, so the row offset must use the stride and not the width times 4.
  const int stride = cairo_image_surface_get_stride(png);
  uint32_t pixel = 0;
  // Copying the bytes avoids reading them through a pointer of another type. The result is in the
  // machine's byte order, which is how cairo defines its 32-bit pixels.
  std::memcpy(&pixel, data + y * stride + x * 4, 4);
  return pixel;  // ARGB, premultiplied
}

// The service draws the symbol of the control's text in the box moved by the target's
// offset, and nothing outside it (the box holds the symbol at its natural size).
TEST_F(SmallPaintersTest, BarCodeDrawsTheSymbolInTheMovedBoxOnly) {
  CBarCodeDouble control;
  // With the offset 6,4 the box becomes 6,4,246,64. The 260 x 80 target leaves a margin on all
  // sides, so drawing outside the box would be visible.
  control.width = 240;
  control.height = 60;
  control.text = u"9780201379624";
  CBarCodePainter painter(&control);
  CTestTarget target(260, 80, 6, 4);
  painter.Paint(target.Context());
  test::CTempDirectory directory;
  const std::string path = directory.NativePath("barcode.png");
  // An assertion rather than an expectation, since everything after it reads the written file.
  ASSERT_TRUE(test::StandInPainter().WritePng(target.Surface(), path));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  // Comparing the whole list also requires that the scanner finds no second symbol.
  EXPECT_EQ(test::ScanSymbols(png), Lines{"EAN-13:9780201379624"});
  // Right and bottom are exclusive: 245,63 is the last pixel inside and must be opaque white,
  // while 246,63 and 245,64 are already outside and must still be fully transparent.
  const struct {
    int x, y;
    uint32_t pixel;
  } pixels[] = {
      // The background's corners, then four points just outside the moved box.
      {6, 4, 0xFFFFFFFF}, {245, 63, 0xFFFFFFFF}, {5, 4, 0}, {6, 3, 0}, {246, 63, 0}, {245, 64, 0},
  };
  for (const auto& p : pixels) EXPECT_EQ(PixelAt(png, p.x, p.y), p.pixel) << p.x << "," << p.y;
  // Only after the last PixelAt, which reads directly from this surface's memory.
  cairo_surface_destroy(png);
}

// ---- rating ----------------------------------------------------------------------------------------

class CRatingDouble final : public IRatingControl {
 public:
  int32_t GetInnerWidth() override { return width; }
  int32_t GetInnerHeight() override { return height; }
  bool TestState4() override { return state4; }
  double GetRoundedValue() override { return value; }
  int32_t GetStarCount() override { return stars; }
  const char16_t* GetStarImageName() override { return name.c_str(); }
  int32_t GetStarImageStateCount() override { return states; }
  bool UsesImagePerStar() override { return perStar; }
  bool HasCurrentStarOption() override { return currentStar; }
  // Adds a reference for the caller, so the test and the painter each release their own. Null
  // means nothing is handed over, and the painter then turns to LoadImage.
  IPaintImage* TakeHandedImage(int32_t& w, int32_t& h) override {
    if (!handed) return nullptr;
    handed->AddRef();
    w = 8;
    h = 2;
    return handed;
  }
  IPaintImage* LoadImage(const char16_t* imageName, IPaintSurface* surface) override {
    // Narrows each character to one byte, which is enough for the plain ASCII names used here. The
    // suffix records whether the painter passed a surface.
    loads.push_back(std::string(imageName, imageName + std::char_traits<char16_t>::length(imageName)) +
                    (surface ? " surface" : " none"));
    // The caller gets its own reference; the fixture keeps the one it releases in TearDown.
    if (image) image->AddRef();
    return image;
  }

  int32_t width = 100;
  int32_t height = 20;
  bool state4 = false;
  double value = 0;
  int32_t stars = 5;
  std::u16string name;
  int32_t states = 4;
  bool perStar = false;
  bool currentStar = false;
  IPaintImage* image = nullptr;   // what LoadImage gives
  IPaintImage* handed = nullptr;  // what the control hands over
  Lines loads;
};

// An image of the service made from a surface of that size.
IPaintImage* MakeImage(int32_t width, int32_t height) {
  // The surface serves only as the source of the image and is released here. The caller owns the
  // returned image and must release it.
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{width, height}, 0, 0);
  IPaintImage* image = CreatePaintImage(surface, 0);
  surface->Release();
  return image;
}

class RatingTest : public SmallPaintersTest {
 protected:
  void SetUp() override {
    // The base comes first, because making an image already uses the painter services; TearDown
    // undoes the two in reverse order.
    SmallPaintersTest::SetUp();
    m_image = MakeImage(80, 20);
    m_control.image = m_image;
  }
  void TearDown() override {
    m_image->Release();
    SmallPaintersTest::TearDown();
  }
  // The drawing lines of one paint of a fresh painter.
  Lines PaintOnce(int32_t width, int32_t height) {
    // The target is created before the log is reset, so a CreateSurface line in the result can
    // only be the painter's strip.
    CTestTarget target(width, height);
    test::StandInPainter().Reset();
    // A fresh painter has no strip or image from an earlier paint, so each call shows the complete
    // work.
    CRatingPainter painter(&m_control);
    painter.Paint(target.Context());
    return Only(Log(), {"CreateSurface", "DrawImage", "DrawSurface"});
  }
  CRatingDouble m_control;
  IPaintImage* m_image = nullptr;
};

TEST_F(RatingTest, HalfStarSplitsTheFourthStarBetweenTheTwoPasses) {
  // Five stars across 100 give cells of 20, so the value ends at 3.5 x 20 = 70. The fourth star,
  // 60 to 80, takes its left half from the full state at 0 to 10 in the strip and its right half
  // from the empty state at 30 to 40.
  m_control.value = 3.5;
  const Lines expected = {
      "CreateSurface 80x20 4 2",  // the strip: four states of 20 x 20
      "DrawImage image(80x20) style(6,4,1,0) 0,0,20,20",
      "DrawImage image(80x20) style(6,4,1,1) 20,0,40,20",
      "DrawImage image(80x20) style(6,4,1,2) 40,0,60,20",
      "DrawImage image(80x20) style(6,4,1,3) 60,0,80,20",
      "DrawSurface 0,0,20,20 -> 0,0,20,20",  // full pass over x 0 to 70
      "DrawSurface 0,0,20,20 -> 20,0,40,20",
      "DrawSurface 0,0,20,20 -> 40,0,60,20",
      "DrawSurface 0,0,10,20 -> 60,0,70,20",
      "DrawSurface 30,0,40,20 -> 70,0,80,20",  // empty pass over x 70 to 100
      "DrawSurface 20,0,40,20 -> 80,0,100,20",
  };
  EXPECT_EQ(PaintOnce(100, 20), expected);
  EXPECT_EQ(m_control.loads, Lines{" surface"});  // no name: the built-in star
}

TEST_F(RatingTest, WideCellsBecomeCentredSquares) {
  // 90 / 3 gives cells 30 wide but only 20 high. The star is a 20 x 20 square, set in by (30 - 20)
  // / 2 = 5, so the first one spans 5 to 25.
  m_control.width = 90;
  m_control.stars = 3;
  // The value equals the star count, so the empty pass has nothing to add and exactly three lines
  // remain.
  m_control.value = 3;
  const Lines drawn = Only(PaintOnce(90, 20), {"DrawSurface"});
  const Lines expected = {"DrawSurface 0,0,20,20 -> 5,0,25,20", "DrawSurface 0,0,20,20 -> 35,0,55,20",
                          "DrawSurface 0,0,20,20 -> 65,0,85,20"};
  EXPECT_EQ(drawn, expected);
}

TEST_F(RatingTest, StatesOfTheStars) {
  // Named images other than .svg are drawn straight from the image with a clip, without a strip.
  // The last number in style(...) is the state drawn: normally 0 for a full star and 1 for an
  // empty one.
  const struct {
    const char* what;
    std::u16string name;
    int32_t states;
    // state4 changes the full star to state index 3 if the image has four states, otherwise back
    // to 0. With perStar, star i starts at i x states: for two states, the empty second star uses
    // 1 x 2 + 1 = 3.
    bool state4, currentStar, perStar;
    double value;
    Lines drawn;
  } cases[] = {
      {"named image with one state: the empty pass draws nothing",
       u"star.png",
       1,
       false,
       false,
       false,
       1,
       {"DrawImage image(80x20) style(6,1,1,0) 0,0,20,20 clip 0,0,20,20"}},
      {"greyed: state 4",
       u"star.png",
       4,
       true,
       false,
       false,
       1,
       {"DrawImage image(80x20) style(6,4,1,3) 0,0,20,20 clip 0,0,20,20",
        "DrawImage image(80x20) style(6,4,1,1) 20,0,40,20 clip 20,0,40,20"}},
      {"greyed with fewer than 4 states: state 1",
       u"star.png",
       3,
       true,
       false,
       false,
       1,
       {"DrawImage image(80x20) style(6,3,1,0) 0,0,20,20 clip 0,0,20,20",
        "DrawImage image(80x20) style(6,3,1,1) 20,0,40,20 clip 20,0,40,20"}},
      {"current star: the stars before it show empty",
       u"star.png",
       2,
       false,
       true,
       false,
       3,
       {"DrawImage image(80x20) style(6,2,1,1) 0,0,20,20 clip 0,0,20,20",
        "DrawImage image(80x20) style(6,2,1,1) 20,0,40,20 clip 20,0,40,20",
        "DrawImage image(80x20) style(6,2,1,0) 40,0,60,20 clip 40,0,60,20"}},
      {"one image per star: group i",
       u"stars.PNG",
       2,
       false,
       false,
       true,
       1,
       {"DrawImage image(80x20) style(6,4,1,0) 0,0,20,20 clip 0,0,20,20",
        "DrawImage image(80x20) style(6,4,1,3) 20,0,40,20 clip 20,0,40,20"}},
  };
  for (const auto& c : cases) {
    m_control.name = c.name;
    m_control.states = c.states;
    m_control.state4 = c.state4;
    m_control.currentStar = c.currentStar;
    m_control.perStar = c.perStar;
    // Two stars in a width of 40 keep the cell at 20, so the per-star case has the same boxes as
    // the five-star cases.
    m_control.stars = c.perStar ? 2 : 5;
    m_control.width = c.perStar ? 40 : 100;
    m_control.value = c.value;
    const Lines drawn = PaintOnce(100, 20);
    // Only the stars of the value and, with a second state, the rest.
    Lines leading(drawn.begin(), drawn.begin() + std::min(drawn.size(), c.drawn.size()));
    // min above keeps the range valid when too little was drawn, and the comparison then still
    // fails because the lists differ in length.
    EXPECT_EQ(leading, c.drawn) << c.what;
    // With a single state there is no empty star to draw, so here nothing at all may follow the
    // expected lines.
    if (c.states < 2) {
      EXPECT_EQ(drawn.size(), c.drawn.size()) << c.what;
    }
  }
}

TEST_F(RatingTest, NotificationsDropTheStripAndTheImage) {
  m_control.value = 1;
  CTestTarget target(100, 20);
  CRatingPainter painter(&m_control);
  painter.Paint(target.Context());
  // The control has no image name, so the built-in star is used and painting leaves a strip
  // behind. The cases below would prove nothing without one.
  ASSERT_TRUE(painter.HasStrip());
  const struct {
    int32_t code;
    bool stripKept, imageKept;
  } cases[] = {{kRatingNotifyValue, true, true},
               {kRatingNotifyStarCount, false, true},
               {kRatingNotifyDisplayMode, false, true},
               {kRatingNotifyStarImage, false, false}};
  for (const auto& c : cases) {
    // Each case needs both strip and image in place, whatever the case before it dropped.
    painter.Paint(target.Context());  // rebuilt when dropped
    test::StandInPainter().Reset();
    painter.NotifyState(c.code, 0, 0);
    EXPECT_EQ(painter.HasStrip(), c.stripKept) << c.code;
    EXPECT_EQ(painter.GetStarImage() != nullptr, c.imageKept) << c.code;
    // Even the star-image case logs just the strip's release, because the fixture still holds a
    // reference to the image.
    EXPECT_EQ(Log(), c.stripKept ? Lines{} : Lines{"ReleaseSurface"}) << c.code;
  }
  // A new box size builds a new strip.
  painter.Paint(target.Context());
  // The cell becomes 20 x 10 and its square star 10 x 10, so four states need a strip of 40 x 10.
  // The expected order shows that the new strip is created before the old one is released.
  m_control.height = 10;
  test::StandInPainter().Reset();
  painter.Paint(target.Context());
  EXPECT_EQ(Only(Log(), {"CreateSurface", "ReleaseSurface"}), (Lines{"CreateSurface 40x10 4 2", "ReleaseSurface"}));
}

TEST_F(RatingTest, HandedImageAndStripOperations) {
  IPaintImage* handed = MakeImage(8, 2);
  m_control.handed = handed;
  m_control.name = u"star.svg";
  CRatingPainter painter(&m_control);
  // 100 / 5 gives stars of 20 x 20, and four states side by side make 80. The size can be asked
  // for before the first paint.
  EXPECT_EQ(painter.GetStripSize(RECT{0, 0, 100, 20}).nWidth, 80);
  CTestTarget target(100, 20);
  painter.Paint(target.Context());
  EXPECT_EQ(painter.GetStarImage(), handed);
  // A handed image takes precedence, so the painter never asks the control to load the named one.
  EXPECT_TRUE(m_control.loads.empty());
  EXPECT_TRUE(painter.HasStrip());  // ".svg" in any case
  handed->Release();                // the painter keeps its own reference

  // The control's own calls.
  test::StandInPainter().Reset();
  // Replacing the image must also drop the strip, which was drawn from the old one. The handed
  // image goes away here because the painter held its last reference.
  painter.SetStarImage(m_image, 80, 20);
  EXPECT_FALSE(painter.HasStrip());
  EXPECT_EQ(painter.GetStarImage(), m_image);
  // Draws the states straight onto the given surface, splitting 40 x 10 into four boxes of 10 x
  // 10.
  painter.DrawStrip(target.Surface(), 40, 10);
  const Lines expected = {"ReleaseImage",
                          "ReleaseSurface",
                          "DrawImage image(80x20) style(6,4,1,0) 0,0,10,10",
                          "DrawImage image(80x20) style(6,4,1,1) 10,0,20,10",
                          "DrawImage image(80x20) style(6,4,1,2) 20,0,30,10",
                          "DrawImage image(80x20) style(6,4,1,3) 30,0,40,10"};
  EXPECT_EQ(Log(), expected);
}

TEST_F(RatingTest, NoStarsOrNoBoxDrawNothing) {
  const struct {
    int32_t stars, width, height;
  } cases[] = {{0, 100, 20}, {-3, 100, 20}, {5, 0, 20}, {5, 100, 0}, {5, 3, 20}};
  for (const auto& c : cases) {
    m_control.stars = c.stars;
    m_control.width = c.width;
    m_control.height = c.height;
    m_control.value = 2;
    // The filter leaves out CreateSurface, so this checks only that no star is drawn.
    EXPECT_EQ(Only(PaintOnce(100, 20), {"DrawImage", "DrawSurface"}), Lines{}) << c.stars << " " << c.width;
  }
  m_control.stars = 5;
  m_control.width = 100;
  m_control.height = 20;
  m_control.value = std::numeric_limits<double>::quiet_NaN();  // drawn as 0: empty stars only
  // Five lines, one per star: a full pass that drew anything would add to the count.
  EXPECT_EQ(Only(PaintOnce(100, 20), {"DrawSurface"}).size(), 5u);
}

// ---- sliders and dashboard -------------------------------------------------------------------------

class CSliderDouble final : public ISliderControl {
 public:
  int32_t GetInnerWidth() override { return 100; }
  int32_t GetInnerHeight() override { return 20; }
  bool TestState4() override { return false; }
  void GetSliderBoxes(CSliderBoxes& out) override { out = boxes; }
  CSliderBoxes boxes;
};

TEST_F(SmallPaintersTest, SliderDrawsTrackRangeAndTheCursorsThatShow) {
  CSliderDouble control;
  // In order: track, range, first cursor, second cursor. The first cursor's left and right are
  // both 18, so it must be skipped even though it has an image.
  control.boxes = CSliderBoxes{RECT{0, 8, 100, 12}, RECT{20, 8, 60, 12}, RECT{18, 0, 18, 20}, RECT{58, 0, 66, 20}};
  IPaintImage* images[kSliderImageCount] = {MakeImage(10, 4), MakeImage(10, 4), MakeImage(8, 20), MakeImage(8, 20)};
  {
    CRangeSliderPainter painter(&control);
    // Relies on the image kinds being numbered from 0 in the order of the images array.
    for (int32_t i = 0; i < kSliderImageCount; ++i) painter.SetImage(SliderImage(i), images[i]);
    CTestTarget target(120, 30, 5, 5);
    test::StandInPainter().Reset();
    painter.Paint(target.Context());
    const Lines expected = {"DrawImage image(10x4) style(6,1,1,0) 5,13,105,17",
                            "DrawImage image(10x4) style(6,1,1,0) 25,13,65,17",  // the first cursor has no width
                            "DrawImage image(8x20) style(6,1,1,0) 63,5,71,25"};
    EXPECT_EQ(Log(), expected);
    // A null image removes the second cursor, leaving only the track and the range to draw.
    painter.SetImage(kSliderSecondCursor, nullptr);
    test::StandInPainter().Reset();
    painter.Paint(target.Context());
    EXPECT_EQ(Log().size(), 2u);
  }
  // These are the test's own references, released only after the painter is gone.
  for (IPaintImage* image : images) image->Release();  // the painter released its references
}

class CRecordingDrawer final : public IDashboardDrawer {
 public:
  // Several drawers share one log, which makes the order between cells and widgets visible. The
  // log must outlive the drawers, so tests declare it first.
  explicit CRecordingDrawer(std::string name, Lines& log) : m_name(std::move(name)), m_log(log) {}
  void Draw(IPaintSurface* surface, const RECT& rect) override {
    // The suffix appears only for a null surface, so the exact comparison in the test also proves
    // that a surface was passed.
    m_log.push_back(m_name + " " + RectText(rect) + (surface ? "" : " no surface"));
  }

 private:
  std::string m_name;
  Lines& m_log;
};

class CDashboardDouble final : public IDashboardControl {
 public:
  int32_t GetInnerWidth() override { return 300; }
  int32_t GetInnerHeight() override { return height; }
  bool TestState4() override { return false; }
  bool IsEditMode() override { return editing; }
  int32_t GetWidgetCount() override { return int32_t(widgets.size()); }
  CDashboardWidgetView GetWidget(int32_t index) override { return widgets[size_t(index)]; }
  void GetCellSize(int32_t& c, int32_t& h) override {
    c = columns;
    h = cellHeight;
  }
  // Places cell i at x = i x 10, so the log shows which cell was drawn; this layout does not
  // depend on the column count.
  RECT GetCellRect(int32_t index) override { return RECT{index * 10, 0, index * 10 + 10, 10}; }
  // Two covered cells, both inside the least grid of 10, which is why the expected counts below
  // subtract 2.
  bool IsCellCovered(int32_t index) override { return index == 0 || index == 4; }
  IDashboardDrawer* GetEmptyCellDrawer() override { return emptyCells; }

  int32_t height = 120;
  bool editing = true;
  int32_t columns = 3;
  int32_t cellHeight = 50;
  std::vector<CDashboardWidgetView> widgets;
  IDashboardDrawer* emptyCells = nullptr;
};

TEST_F(SmallPaintersTest, DashboardDrawsEmptyCellsThenVisibleWidgets) {
  Lines drawn;
  CRecordingDrawer cells("cell", drawn), first("first", drawn), hidden("hidden", drawn);
  CDashboardDouble control;
  control.emptyCells = &cells;
  // The second widget is hidden and the third is visible but has no drawer; neither may add a line
  // to the log.
  control.widgets = {{true, RECT{0, 0, 50, 50}, &first}, {false, RECT{0, 0, 9, 9}, &hidden}, {true, RECT{}, nullptr}};
  CDashboardPainter painter(&control);
  CTestTarget target(300, 120, 1, 2);
  painter.Paint(target.Context());
  // 2 rows x 3 columns is below the edit grid's 10 cells; cells 0 and 4 are covered.
  const Lines expected = {"cell 11,2,21,12", "cell 21,2,31,12",  "cell 31,2,41,12",
                          "cell 51,2,61,12", "cell 61,2,71,12",  "cell 71,2,81,12",
                          "cell 81,2,91,12", "cell 91,2,101,12", "first 1,2,51,52"};
  EXPECT_EQ(drawn, expected);

  // Rows are the whole cells that fit: 35 / 10 gives 3, and 3 x 4 = 12 cells exceed the least grid
  // of 10. With no columns the product is 0, so the 10 cells remain. A cell height of 0 or below
  // draws no cells at all.
  const struct {
    const char* what;
    bool editing;
    int32_t columns, cellHeight, height;
    size_t cells;
  } grids[] = {{"not editing", false, 3, 50, 120, 0},
               {"cell height 0", true, 3, 0, 120, 0},
               {"negative cell height", true, 3, -5, 120, 0},
               {"a grid larger than 10", true, 4, 10, 35, 3 * 4 - 2},
               {"no columns: the least grid", true, 0, 10, 100, 10 - 2}};
  for (const auto& g : grids) {
    drawn.clear();
    control.editing = g.editing;
    control.columns = g.columns;
    control.cellHeight = g.cellHeight;
    control.height = g.height;
    painter.Paint(target.Context());
    // The one extra line is the visible widget, which is drawn whether or not there is a grid.
    EXPECT_EQ(drawn.size(), g.cells + 1) << g.what;
  }
}

TEST_F(SmallPaintersTest, DashboardHitZones) {
  CDashboardDouble control;
  // The hidden widget has the same box as widget 1 and comes first, so every hit reported as 1
  // also shows that hidden widgets are passed over.
  control.widgets = {{false, RECT{10, 10, 110, 60}, nullptr},
                     {true, RECT{10, 10, 110, 60}, nullptr},
                     {true, RECT{200, 0, 300, 100}, nullptr}};
  // The corner at 110,60 reaches 4 in each direction, so 114,64 hits and 115,60 does not. It wins
  // over the edges, which are hit 2 to either side of their line. Where left and top meet, at
  // 11,11, left wins. An edge does not extend past the box's ends, so 9,9 hits nothing.
  const struct {
    int32_t x, y, widget, zone;
  } cases[] = {
      {110, 60, 1, kZoneCorner},    {114, 64, 1, kZoneCorner},    {106, 56, 1, kZoneCorner},
      {108, 58, 1, kZoneCorner},  // on both edge bands, still the corner
      {115, 60, -1, kZoneNone},     {110, 65, -1, kZoneNone},     {8, 30, 1, kZoneLeftEdge},
      {12, 30, 1, kZoneLeftEdge},   {108, 30, 1, kZoneRightEdge}, {112, 30, 1, kZoneRightEdge},
      {60, 8, 1, kZoneTopEdge},     {60, 12, 1, kZoneTopEdge},    {60, 58, 1, kZoneBottomEdge},
      {60, 62, 1, kZoneBottomEdge}, {11, 11, 1, kZoneLeftEdge},   {60, 30, 1, kZoneInside},
      {250, 50, 2, kZoneInside},    {9, 9, -1, kZoneNone},        {150, 50, -1, kZoneNone},
  };
  for (const auto& c : cases) {
    // Called on the class with the control as argument, so hit testing needs neither a painter nor
    // a surface.
    const CDashboardHit hit = CDashboardPainter::HitTest(control, c.x, c.y);
    EXPECT_EQ(hit.nWidget, c.widget) << c.x << "," << c.y;
    EXPECT_EQ(hit.eZone, c.zone) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace qz
