/*
 * Checks CColourPalette through its public calls: reading colour texts, filling a palette from an
 * XML description, adding and finding entries, and writing and reading the binary saved form.
 * Lookups go through a CPaletteEntryLookup, which carries an identifier and a position hint in and
 * brings the found entry's position back. The tests that build a palette run on
 * DrawingServicesFixture, which compares the number of live drawing service objects before and
 * after the test.
 */
#include "drawing/palette/ColourPalette.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/palette/tests/PaletteTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"

namespace qz {
namespace {

using test::Bytes;
using test::Le32;
using test::operator<<;

// Bits are set in both 32-bit halves, so an identifier cut to 32 bits would show.
uint64_t g_nextIdentifier = 0x1234567800000001ull;
uint64_t NextIdentifier() { return g_nextIdentifier++; }

struct PaletteRelease {
  void operator()(CColourPalette* palette) const { palette->Release(); }
};
using PalettePtr = std::unique_ptr<CColourPalette, PaletteRelease>;

PalettePtr NewPalette() { return PalettePtr(new CColourPalette(&NextIdentifier)); }

void LoadText(CColourPalette& palette, const std::string& xml) { palette.LoadXml(xml.data(), xml.size()); }

// For an unknown identifier FindColour returns a pointer into the local lookup itself, so the
// colour is handed back by value.
uint32_t ColourOf(CColourPalette& palette, int64_t identifier, int32_t hint = -1) {
  CPaletteEntryLookup lookup;
  lookup.nIdentifier = identifier;
  lookup.nPosition = hint;
  return *palette.FindColour(lookup);
}

std::u16string NameOf(CColourPalette& palette, int64_t identifier) {
  CPaletteEntryLookup lookup;
  lookup.nIdentifier = identifier;
  const CRefString* name = palette.GetName(lookup);
  return name ? name->GetText() : u"(none)";
}

using ColourPaletteTest = test::DrawingServicesFixture;

// Expected values hold red in the low byte, then green, then blue. A # text is in red, green, blue
// order, so "#FF0000" gives 0x0000FF, while plain hex is taken as the number itself, so "FF" is
// red too. "256,-1,2" keeps the low bytes 00, FF and 02, which makes 0x02FF00.
TEST(ColourTextTest, ReadsTheThreeFormsAndRefusesTheRest) {
  const struct {
    const char16_t* text;
    uint32_t colour;
  } cases[] = {
      {u"255,0,0", 0x0000FF},
      {u"#FF0000", 0x0000FF},
      {u"FF", 0x0000FF},
      {u"0, 128 ,255", kPaletteNoColour},  // "%d,%d,%d": no space before a comma
      {u"0, 128,255", 0xFF8000},
      {u"256,-1,2", 0x02FF00},  // the low byte of each
      {u"#abcdef", 0xEFCDAB},
      {u"#123456trailing", 0x563412},
      {u"  0x1a", 0x1A},
      {u"-1", 0xFFFFFFFF},
      {u"fffffffff", 0xFFFFFFFF},  // saturated, as the reader does
      {u"#FF00", kPaletteNoColour},
      {u"#12345g", kPaletteNoColour},
      {u"1,2", kPaletteNoColour},
      {u"1,,2", kPaletteNoColour},
      {u"zz", kPaletteNoColour},
      {u"", kPaletteNoColour},
      {nullptr, kPaletteNoColour},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CColourPalette::ParseColourText(c.text), c.colour)
        << (c.text ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) : "null");
  }
}

// One # is written as a character reference and one colour sits in a CDATA section, so both must
// be resolved before the colour is read. "Autre" elements take no position. Identifier 7 comes
// twice, which sets up the lookups below.
TEST_F(ColourPaletteTest, DescriptionGivesNameFlagAndColoursInOrder) {
  auto palette = NewPalette();
  LoadText(*palette,
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Palette Nom=\"Th\xC3\xA8me\" Custom=\"1\"><Autre/><Couleurs>"
           "<Couleur ID=\"7\">255,0,0</Couleur>"
           "<Couleur>&#x23;00FF00</Couleur>"
           "<Couleur ID=\"-9000000000\"><![CDATA[ff8000]]></Couleur>"
           "<Autre ID=\"5\">#FFFFFF</Autre>"
           "<Couleur ID=\"7\">#0000FF</Couleur>"
           "<Couleur ID=\"8\">zz</Couleur>"
           "<Couleur ID=\"\">#010203</Couleur>"
           "</Couleurs><Couleurs><Couleur ID=\"9\">1</Couleur></Couleurs></Palette>");
  EXPECT_EQ(std::u16string(palette->GetPaletteName().GetText()), u"Thème");
  EXPECT_EQ(palette->IsCustom(), 1);
  ASSERT_EQ(palette->Count(), 6);  // the first "Couleurs" only, "Couleur" elements only

  // In document order: "#0000FF" turns round to 0xFF0000, while ff8000 has no # and stays
  // 0xFF8000. The unreadable "zz" still takes position 4.
  const int64_t identifiers[] = {7, 0, -9000000000, 7, 8, 0};
  const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF8000, 0xFF0000, kPaletteNoColour, 0x030201};
  for (int32_t i = 0; i < 6; ++i) {
    CPaletteEntryLookup info;
    ASSERT_TRUE(palette->GetEntryInfo(i, info));
    EXPECT_EQ(info.nIdentifier, identifiers[i]) << i;
    EXPECT_EQ(info.nColour, colours[i]) << i;
    EXPECT_EQ(info.nPosition, i);
  }
  CPaletteEntryLookup past;
  EXPECT_FALSE(palette->GetEntryInfo(6, past));

  // Shared identifiers: the entry added last, unless the hint names another.
  EXPECT_EQ(ColourOf(*palette, 7), 0xFF0000u);
  // Positions 0 and 3 share identifier 7. Hint 0 picks the first; hint 1 names an entry with
  // identifier 0, so the lookup falls back to position 3.
  EXPECT_EQ(ColourOf(*palette, 7, 0), 0x0000FFu);
  EXPECT_EQ(ColourOf(*palette, 0), 0x030201u);
  EXPECT_EQ(ColourOf(*palette, 7, 1), 0xFF0000u);         // a hint at another identifier is ignored
  EXPECT_EQ(ColourOf(*palette, -9000000000), 0xFF8000u);  // a plain number is taken as it is

  CPaletteEntryLookup lookup;
  lookup.nIdentifier = 8;
  EXPECT_EQ(palette->GetRgb(lookup), 0xFFFFFFu);  // not a colour value
  EXPECT_EQ(lookup.nPosition, 4);                 // the hint follows the entry
  lookup.nIdentifier = 99;
  lookup.nPosition = -1;
  lookup.nColour = 0x123456;
  EXPECT_EQ(palette->FindColour(lookup), &lookup.nColour);  // unknown: the lookup's own word
  EXPECT_EQ(palette->GetRgb(lookup), 0x123456u);
  EXPECT_EQ(palette->GetName(lookup), nullptr);
}

TEST_F(ColourPaletteTest, DescriptionTextsInCodePage1252AndUtf16) {
  auto palette = NewPalette();
  LoadText(*palette, "<Palette Nom=\"Th\xE8me\" Custom=\"yes\"/>");  // not UTF-8: code page 1252
  EXPECT_EQ(std::u16string(palette->GetPaletteName().GetText()), u"Thème");
  EXPECT_EQ(palette->IsCustom(), 0);  // only "1" sets it

  const std::u16string wide =
      u"\xFEFF<Palette Nom=\"\x20AC\"><Couleurs><Couleur ID=\"3\">1,2,3</Couleur></Couleurs></Palette>";
  std::string bytes;
  // Low byte first, so the mark FEFF becomes FF FE and the euro sign 20AC becomes AC 20, whatever
  // the byte order of the machine.
  for (char16_t c : wide) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  LoadText(*palette, bytes);
  EXPECT_EQ(std::u16string(palette->GetPaletteName().GetText()), u"\x20AC");
  EXPECT_EQ(ColourOf(*palette, 3), 0x030201u);
}

// Descriptions the manager refuses or that give no root leave the palette as it was.
TEST_F(ColourPaletteTest, BrokenAndHostileDescriptionsLeaveThePaletteAsItWas) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string deepInside = "<Palette Nom=\"Deep\"><Couleurs><Couleur ID=\"1\">1</Couleur>";
  // Well-formed, with 300 levels after a readable colour: that first entry must not survive when
  // the description is refused.
  for (int i = 0; i < 300; ++i) deepInside += "<b>";
  for (int i = 0; i < 300; ++i) deepInside += "</b>";
  deepInside += "</Couleurs></Palette>";
  // b repeats a ten times and c repeats b ten times, so 10 characters grow to 100 and then to 1000
  // for each use of c.
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE Palette [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
      "<Palette Nom=\"&c;\"><Couleurs><Couleur ID=\"1\">&c;</Couleur></Couleurs></Palette>";
  const std::string external =
      "<!DOCTYPE Palette [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<Palette Nom=\"&x;\"><Couleurs><Couleur ID=\"1\">&x;</Couleur></Couleurs></Palette>";
  const std::string cases[] = {
      "",
      "not XML at all",
      "<Palette Nom=\"Broken\"><Couleurs></Palette>",
      "<Palette Nom=\"A\"/><Palette Nom=\"B\"/>",
      std::string("<Palette Nom=\"Nul\">\0</Palette>", 28),
      laughs,
      external,
      deep,
      deepInside,
  };
  // The palette starts with a name and one colour, so a load that emptied, renamed or extended it
  // before giving up would show in one of the checks.
  for (const std::string& xml : cases) {
    auto palette = NewPalette();
    palette->SetPaletteName(u"Before");
    auto kept = palette->AddColour(42);
    ASSERT_TRUE(palette->SetColour(*kept, 0x112233));
    LoadText(*palette, xml);
    EXPECT_EQ(std::u16string(palette->GetPaletteName().GetText()), u"Before") << xml.substr(0, 60);
    EXPECT_EQ(palette->Count(), 1) << xml.substr(0, 60);
    EXPECT_EQ(ColourOf(*palette, 42), 0x112233u);
  }
}

// Entries are replaced only when a "Couleurs" element is present. The first description has none,
// so its name is read but the entry added by hand stays. The second has an empty one, so the count
// drops to 0.
TEST_F(ColourPaletteTest, WithoutColoursElementOnlyTheRootIsRead) {
  auto palette = NewPalette();
  (void)palette->AddColour(1);
  LoadText(*palette, "<Palette Nom=\"Only\" Custom=\"1\"><Couleur ID=\"2\">1</Couleur></Palette>");
  EXPECT_EQ(std::u16string(palette->GetPaletteName().GetText()), u"Only");
  EXPECT_EQ(palette->Count(), 1);
  LoadText(*palette, "<Palette><Couleurs/></Palette>");  // emptied, then nothing added
  EXPECT_EQ(palette->Count(), 0);
  EXPECT_EQ(std::u16string(palette->GetPaletteName().GetText()), u"");
}

TEST_F(ColourPaletteTest, WithoutXmlManagerThePaletteStaysEmpty) {
  test::StandInDrawing().SetXmlManagerAvailable(false);
  auto palette = NewPalette();
  LoadText(*palette, "<Palette Nom=\"T\"><Couleurs><Couleur ID=\"1\">1</Couleur></Couleurs></Palette>");
  EXPECT_EQ(palette->Count(), 0);
  EXPECT_EQ(ColourOf(*palette, 1), kPaletteNoColour);
  test::StandInDrawing().SetXmlManagerAvailable(true);
}

TEST_F(ColourPaletteTest, AddedColoursNamesAndNewIdentifiers) {
  auto palette = NewPalette();
  // Other tests may have moved the shared counter on, so it is set back to make the new identifier
  // predictable.
  g_nextIdentifier = 0x1234567800000001ull;
  auto fresh = palette->AddColour(-1);
  EXPECT_EQ(fresh->nIdentifier, int64_t(0x1234567800000001ull));
  EXPECT_EQ(fresh->nPosition, 0);
  EXPECT_EQ(fresh->nColour, kPaletteNoColour);
  EXPECT_EQ(fresh->nHundred, 100);
  auto other = palette->AddColour(-2);  // only -1 asks for a new identifier
  EXPECT_EQ(other->nIdentifier, -2);

  const uint32_t blue = 0xFF0000;
  EXPECT_TRUE(palette->SetColourFrom(*other, &blue));
  EXPECT_TRUE(palette->SetName(*other, u"Bleu"));
  EXPECT_EQ(ColourOf(*palette, -2), blue);
  EXPECT_EQ(NameOf(*palette, -2), u"Bleu");
  EXPECT_EQ(NameOf(*palette, int64_t(0x1234567800000001ull)), u"");

  CPaletteEntryLookup unknown;
  unknown.nIdentifier = 5;
  EXPECT_FALSE(palette->SetColour(unknown, 1));
  EXPECT_FALSE(palette->SetName(unknown, u"x"));
  EXPECT_FALSE(palette->SetColourFrom(unknown, nullptr));

  // Many entries: the table grows and every identifier is still found.
  for (int64_t id = 100; id < 1100; ++id)
    ASSERT_TRUE(palette->SetColour(*palette->AddColour(id << 32 | id), uint32_t(id)));
  // A second pass after the 1000 additions also finds entries placed before the table grew.
  // Identifier 100 becomes 0x0000006400000064, with the number in both halves.
  for (int64_t id = 100; id < 1100; ++id) ASSERT_EQ(ColourOf(*palette, id << 32 | id), uint32_t(id));
}

// Lengths count their own four bytes. The entry takes 4 for its length, 4 for the colour, 8 for
// the identifier with the low word first and 1 for the name's ending zero, 17 in all. The outer 37
// is 4 + 12 for the header + 4 for the count + 17.
TEST_F(ColourPaletteTest, SavedFormIsExact) {
  auto palette = NewPalette();
  auto entry = palette->AddColour(0x0000000200000001);
  ASSERT_TRUE(palette->SetColour(*entry, 0x00C0FFEE));
  CSerialStream stream;
  palette->Save(stream);
  const Bytes expected = Le32(37) << Le32(12) << Le32(0) << Le32(0) << Le32(1)  // header, count
                                  << Le32(17) << Le32(0x00C0FFEE) << Le32(1) << Le32(2) << Bytes{0};
  EXPECT_EQ(test::Data(stream), expected);
}

TEST_F(ColourPaletteTest, SaveAndLoadKeepOrderIdentifiersColoursAndNames) {
  auto palette = NewPalette();
  const struct {
    int64_t identifier;
    uint32_t colour;
    const char16_t* name;
  } entries[] = {{5, 0x0000FF, u"Rouge"},
                 {-7, kPaletteNoColour, u""},
                 {5, 0x00FF00, u"Thème €"},
                 {INT64_MIN, 0xFFFFFFFF, u"min"},
                 {0, 0, nullptr}};
  for (const auto& e : entries) {
    auto lookup = palette->AddColour(e.identifier);
    ASSERT_TRUE(palette->SetColour(*lookup, e.colour));
    // With a null name SetName is not called, and the entry must still load with an empty name
    // rather than none.
    if (e.name) {
      ASSERT_TRUE(palette->SetName(*lookup, e.name));
    }
  }
  CSerialStream stream;
  palette->Save(stream);
  stream.WriteDword(0x5EA1);  // what follows the palette
  stream.Rewind();

  auto loaded = NewPalette();
  (void)loaded->AddColour(99);  // emptied first
  loaded->Load(stream);
  EXPECT_EQ(stream.ReadDwordValue(), 0x5EA1);
  ASSERT_EQ(loaded->Count(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    CPaletteEntryLookup info;
    ASSERT_TRUE(loaded->GetEntryInfo(i, info));
    EXPECT_EQ(info.nIdentifier, entries[i].identifier);
    EXPECT_EQ(info.nColour, entries[i].colour);
    // info carries the position as well as the identifier, so the first entry with identifier 5
    // gives its own name, not that of the third, which would win without a hint.
    const CRefString* name = loaded->GetName(info);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name->GetText()), entries[i].name ? entries[i].name : u"");
  }
  EXPECT_EQ(ColourOf(*loaded, 5), 0x00FF00u);  // the last of the shared identifier
}

TEST_F(ColourPaletteTest, DamagedSavedFormsAreRefusedAndLeaveNoEntries) {
  const Bytes header = Le32(12) << Le32(0) << Le32(0);
  const Bytes entry = Le32(17) << Le32(0x123) << Le32(1) << Le32(0) << Bytes{0};
  // Most outer lengths match the bytes given, so the damage lies further in: one entry where the
  // count says 2, or an entry length of 8 that covers itself and the colour but not the
  // identifier. The truncated case promises 37 bytes and supplies 28.
  const struct {
    const char* what;
    Bytes bytes;
    int32_t error;
  } cases[] = {
      {"count beyond the bytes", Le32(4 + 12 + 4 + 17) << header << Le32(2) << entry, errors::kErrStreamOverrun},
      {"huge count", Le32(4 + 12 + 4) << header << Le32(310011), errors::kErrStreamOverrun},
      {"negative count", Le32(4 + 12 + 4) << header << Le32(0xFFFFFFFF), errors::kErrStreamOverrun},
      {"entry block too short for its fields",
       Le32(4 + 12 + 4 + 8 + 9) << header << Le32(1) << (Le32(8) << Le32(0x123)) << Bytes(9, 0),
       errors::kErrStreamOverrun},
      {"name without its end",
       Le32(4 + 12 + 4 + 17) << header << Le32(1) << (Le32(17) << Le32(0x123) << Le32(1) << Le32(0) << Bytes{'A'}),
       errors::kErrStreamOverrun},
      {"truncated", Le32(4 + 12 + 4 + 17) << header << Le32(1) << Le32(17) << Le32(0x123), errors::kErrStreamOverrun},
  };
  // The entry added first must be gone after the error. This differs from LoadXml, which keeps the
  // old contents when a description is refused.
  for (const auto& c : cases) {
    auto palette = NewPalette();
    (void)palette->AddColour(1);
    CSerialStream stream;
    test::Load(stream, c.bytes);
    EXPECT_EQ(test::ErrorOf([&] { palette->Load(stream); }), c.error) << c.what;
    EXPECT_EQ(palette->Count(), 0) << c.what;
  }

  // A palette of a newer format is passed over whole: empty, position after it.
  auto palette = NewPalette();
  CSerialStream stream;
  // The header words are 1 and 1 instead of 0 and 0. The outer length of 37 is enough to find the
  // end without reading the contents.
  test::Load(stream, Le32(4 + 12 + 4 + 17) << (Le32(12) << Le32(1) << Le32(1)) << Le32(1) << entry << Le32(0x5EA1));
  palette->Load(stream);
  EXPECT_EQ(palette->Count(), 0);
  EXPECT_EQ(stream.ReadDwordValue(), 0x5EA1);
}

}  // namespace
}  // namespace qz
