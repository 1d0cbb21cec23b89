// The manager's palette cache makes the drawing side's palettes: a project's palette
// file, an XML description read through the stand-in host's XML manager, gives the
// colours of mode 3 of the automatic colours.
#include <gtest/gtest.h>

#include "engine/tests/EngineTestSupport.h"
#include "foundation/values/Colour.h"

namespace qz::test {
namespace {

using DrawingPalette = EngineFixture;

TEST_F(DrawingPalette, ProjectPaletteFileGivesTheColoursOfItsNumbers) {
  const uint32_t tableColourOf2 = GetAutoColour(2, 3, &Manager().GetPaletteColours());  // no palette yet
  CTestProject project(u"P");
  project.m_sPalette = u"Theme";
  project.m_files[u"Theme.xjd"] =
      "<Palette Nom=\"Theme\"><Couleurs><Couleur ID=\"123\">#102030</Couleur>"
      "<Couleur ID=\"124\">64,128,255</Couleur></Couleurs></Palette>";
  Manager().SetCurrentProject(&project);

  EXPECT_EQ(GetAutoColour(0, 3, &Manager().GetPaletteColours()), 0x302010u);
  EXPECT_EQ(GetAutoColour(12, 3, &Manager().GetPaletteColours()), 0xFF8040u);
  EXPECT_EQ(GetAutoColour(11, 3, &Manager().GetPaletteColours()), 0x302010u);
  // Number 125 is not in the file: the table's colour stands.
  EXPECT_EQ(GetAutoColour(2, 3, &Manager().GetPaletteColours()), tableColourOf2);
  EXPECT_EQ(project.m_nFileLoads, 1);  // read once, then cached under its name
  Manager().SetCurrentProject(nullptr);
}

}  // namespace
}  // namespace qz::test
