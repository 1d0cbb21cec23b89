// The image map, the thumbnail and the webcam on the production road: each made by its
// type code through the registry, saved on a page and loaded back byte for byte; the
// map's zones and their names, each removal releasing the map's reference only; the
// thumbnail's display kinds and its value; and the saved blocks' refusals, which
// leave the control as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/basic/image/ImageExchange.h"
#include "controls/basic/imagemap/ImageMapFacade.h"
#include "controls/basic/thumbnail/ThumbnailFacade.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "engine/kinds/ImageFamilyKinds.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PngTestSupport.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace image_family {

using Bytes = std::vector<uint8_t>;
using png_support::Png;

// Makes image maps, thumbnails and webcams through CreateControl and checks them by what they
// save, load and hand out. Saved and Load are the two halves of a round trip through a byte
// vector, which the refusal tests patch or cut in between. The fixture keeps the reference of each
// control made by Make and releases it in TearDown, while zones also carry a reference for the
// caller that the tests release themselves. A stack-held exchange object and a derived map take
// the place of the host's picture source and of the compiled image reader.
CValue Int(int32_t n) {
  CValue value;
  (void)value.SetInt(n);
  return value;
}
CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}
// Answers a marker for a missing element or a null name, so that a comparison fails with readable
// text instead of following a null pointer.
std::string NameOf(CElement* element) {
  return element && element->GetName() ? platform::Utf16ToUtf8(element->GetName()) : "<none>";
}

Bytes Saved(CElement& element) {
  CSerialStream stream;
  element.SaveState(stream, {});
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}
// Loads saved bytes (the type code first); the error raised, 0 when none.
int32_t Load(CElement& element, const Bytes& bytes, const CSerialOptions& options = {}) {
  CSerialStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Writing left the position at the end, so it goes back to the start before anything is read.
  stream.Seek(0, kSeekFromStart);
  // Only CXError is turned into a number. Another exception passes through and fails the test, so
  // it cannot be mistaken for a refusal.
  try {
    (void)stream.ReadDwordValue();  // the type code, as the child list reads it
    element.LoadState(stream, options);
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}
// Overwrites four bytes in place without growing the vector, so the offset must leave room for a
// whole word.
void PutWord(Bytes& bytes, size_t at, int32_t word) { std::memcpy(bytes.data() + at, &word, 4); }

class ImageFamilyKindTest : public EngineFixture {
 protected:
  template <class Kind>
  Kind* Make(int32_t type, const char16_t* name) {
    CElement* made = nullptr;
    EXPECT_EQ(CreateControl(type, nullptr, false, made), 1);
    auto* kind = dynamic_cast<Kind*>(made);
    EXPECT_NE(kind, nullptr);
    if (!kind) return nullptr;
    // Keeps the reference that CreateControl gave. Tests must not release a control obtained from
    // Make, or TearDown would release it a second time.
    m_made.push_back(made);
    kind->SetName(name);
    kind->SetAlias(platform::Utf16ToUtf8(name).c_str());
    return kind;
  }
  void TearDown() override {
    // The controls go before the base fixture is torn down, while what they may need for their
    // destruction is still in place.
    for (CElement* made : m_made) made->Release();
    EngineFixture::TearDown();
  }
  std::vector<CElement*> m_made;
};

TEST_F(ImageFamilyKindTest, EachKindIsMadeByItsTypeCodeWithItsTableAndFacade) {
  const struct {
    int32_t type;
    int32_t rows;
    int32_t flagOf16;  // -1: no row 16
  } kinds[] = {{kTypeWebcam, 14, -1}, {kTypeImageMap, 16, 3}, {kTypeThumbnail, 14, -1}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.type);
    CElement* made = nullptr;
    ASSERT_EQ(CreateControl(k.type, nullptr, false, made), 1);
    CElementRef hold(made);
    EXPECT_EQ(made->GetTypeCode(), k.type);
    ASSERT_NE(dynamic_cast<CImageControl*>(made), nullptr);
    int32_t count = 0, stride = 0;
    const uint16_t* rows = made->GetPropertyTable(count, stride);
    EXPECT_EQ(count, k.rows);
    EXPECT_EQ(stride, 6);
    bool has16 = false;
    for (int32_t i = 0; i < count; ++i) {
      // A row is three 16-bit words, which is the stride of 6 bytes checked above, so row i starts
      // at word i * 3.
      const uint16_t* row = rows + i * 3;
      EXPECT_NE(row[0], 210);
      if (row[0] == 16) {
        has16 = true;
        EXPECT_EQ(row[2], k.flagOf16);
      }
      if (row[0] == 181) {
        EXPECT_EQ(row[1], 16);
      }
    }
    // Compares both ways: the map must have row 16, and the two other kinds must not.
    EXPECT_EQ(has16, k.flagOf16 >= 0);
    CIfacePtr<CElementFacade> facade(made->GetFacade());
    // The equality also runs both ways, so a kind that handed out the facade of another would fail
    // as surely as one that lacked its own. The plain image facade is common to all three.
    EXPECT_EQ(dynamic_cast<CImageMapFacade*>(facade.Get()) != nullptr, k.type == kTypeImageMap);
    EXPECT_EQ(dynamic_cast<CThumbnailFacade*>(facade.Get()) != nullptr, k.type == kTypeThumbnail);
    EXPECT_NE(dynamic_cast<CImageFacade*>(facade.Get()), nullptr);
  }
  auto* map = Make<CImageMapKind>(kTypeImageMap, u"plan");
  EXPECT_EQ(map->Action().m_nKind, kImageMapActionKind);
  EXPECT_EQ(map->Action().m_nValue, kImageMapActionFlag);
}

TEST_F(ImageFamilyKindTest, ZonesAreNamedAfterTheMapAndRemovingOneReleasesTheMapsReferenceOnly) {
  auto* map = Make<CImageMapKind>(kTypeImageMap, u"plan");
  CIfacePtr<CElementFacade> holder(map->GetFacade());
  CImageMapZones& zones = dynamic_cast<CImageMapFacade*>(holder.Get())->GetZones();
  std::vector<CElementFacade*> made;
  // Each facade returned carries a reference for the caller besides the one the map keeps; the
  // loop at the end of the test gives these back.
  for (int i = 0; i < 3; ++i) made.push_back(zones.CreateZone());
  ASSERT_EQ(zones.GetZoneCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(NameOf(&made[i]->GetElement()), "planL" + std::to_string(i));
  EXPECT_EQ(zones.GetZone(3), nullptr);
  EXPECT_EQ(zones.GetZone(-1), nullptr);

  // This pointer stays valid after the removal because made[1] still holds its own reference to
  // the zone.
  CElement* middle = &made[1]->GetElement();
  const int32_t before = middle->GetRefCount();
  zones.RemoveZone(made[1]);
  EXPECT_EQ(middle->GetRefCount(), before - 1);  // the map's reference, and only it
  // Removed again, or a zone of another map: nothing is released.
  zones.RemoveZone(made[1]);
  zones.RemoveZone(nullptr);
  auto* other = Make<CImageMapKind>(kTypeImageMap, u"autre");
  CIfacePtr<CElementFacade> otherHolder(other->GetFacade());
  CElementFacade* foreign = dynamic_cast<CImageMapFacade*>(otherHolder.Get())->GetZones().CreateZone();
  const int32_t foreignRefs = foreign->GetElement().GetRefCount();
  zones.RemoveZone(foreign);
  EXPECT_EQ(foreign->GetElement().GetRefCount(), foreignRefs);
  EXPECT_EQ(other->GetZoneCount(), 1);
  EXPECT_EQ(middle->GetRefCount(), before - 1);

  ASSERT_EQ(zones.GetZoneCount(), 2);
  // Removing the middle zone closes the gap in the list but leaves the names alone: index 1 is
  // still planL2 until RenameZones numbers the zones again and makes it planL1.
  EXPECT_EQ(NameOf(map->GetZoneElement(0)), "planL0");
  EXPECT_EQ(NameOf(map->GetZoneElement(1)), "planL2");
  zones.RenameZones();
  EXPECT_EQ(NameOf(map->GetZoneElement(1)), "planL1");
  for (CElementFacade* facade : made) facade->Release();  // the caller's own references
  foreign->Release();
}

// What the host stores for a zone (the map keeps no geometry of its own) it reaches
// through the zone's facade, as the map's zone operations hand it out: the zone's link
// record, saved with the map and read back through a zone of the loaded map.
TEST_F(ImageFamilyKindTest, TheHostReachesAZonesRecordThroughItsFacadeAndTheMapKeepsIt) {
  auto* map = Make<CImageMapKind>(kTypeImageMap, u"plan");
  CIfacePtr<CElementFacade> holder(map->GetFacade());
  CImageMapZones& zones = dynamic_cast<CImageMapFacade*>(holder.Get())->GetZones();
  const char16_t* const kCaptions[] = {u"Pens", u"Paper & <ink>"};
  for (const char16_t* caption : kCaptions) {
    // The holder drops the caller's reference at the end of each turn, so from then on the map
    // alone keeps the zone and its record.
    CIfacePtr<CElementFacade> zone(zones.CreateZone());
    auto* link = dynamic_cast<CChildLinkFacade*>(zone.Get());
    ASSERT_NE(link, nullptr);
    link->GetRecordAccess().SetOwnedText(caption);
    link->GetRecordAccess().SetNumber(7);
  }
  // A second map, so that what is read below can come from the saved bytes and not from the first
  // map's zones.
  auto* loaded = Make<CImageMapKind>(kTypeImageMap, u"plan");
  ASSERT_EQ(Load(*loaded, Saved(*map)), 0);
  CIfacePtr<CElementFacade> loadedHolder(loaded->GetFacade());
  CImageMapZones& kept = dynamic_cast<CImageMapFacade*>(loadedHolder.Get())->GetZones();
  ASSERT_EQ(kept.GetZoneCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    CIfacePtr<CElementFacade> zone(kept.GetZone(i));
    auto* link = dynamic_cast<CChildLinkFacade*>(zone.Get());
    ASSERT_NE(link, nullptr);
    const char16_t* caption = link->GetRecordAccess().GetOwnedText();
    // The caption with the ampersand and angle brackets must come back as it was given, not
    // escaped.
    EXPECT_EQ(std::u16string(caption ? caption : u"<none>"), kCaptions[i]);
    EXPECT_EQ(link->GetRecordAccess().GetNumber(), 7);
  }
  // An empty text empties the caption.
  CIfacePtr<CElementFacade> first(kept.GetZone(0));
  CChildLinkRecordAccess& record = dynamic_cast<CChildLinkFacade&>(*first.Get()).GetRecordAccess();
  record.SetOwnedText(u"");
  // Both a null pointer and an empty string count as no caption.
  EXPECT_TRUE(!record.GetOwnedText() || !*record.GetOwnedText());
}

TEST_F(ImageFamilyKindTest, TheThumbnailKeepsFourDisplayKindsAndShowsTheWholeImage) {
  auto* thumb = Make<CThumbnailKind>(kTypeThumbnail, u"VIGN");
  const struct {
    int32_t given;  // through property 73
    uint32_t kept;
  } kinds[] = {
      {3, 3}, {6, 6}, {7, 7}, {8, 8}, {2, 6}, {'N', 6}, {'H', 6}, {23, 6}, {0x20007, 0x20007}, {0x30002, 0x30006}};
  for (const auto& k : kinds) {
    thumb->SetPropertyByNumber(73, Int(k.given), 0);
    EXPECT_EQ(thumb->ImageStyle().GetDisplayKind(), k.kept) << k.given;
  }
  thumb->SetDisplayRect(CImageRect{5, 5, 1, 1});
  EXPECT_EQ(thumb->GetDisplayRect(), (CImageRect{0, 0, 0, 0}));  // no image: the whole of nothing

  // Property 68: its own value; an empty text empties it.
  EXPECT_EQ(ValueTextOrEmpty(thumb, 68), "");
  thumb->SetPropertyByNumber(68, Text(u"petit.png"), 0);
  EXPECT_EQ(ValueText(thumb, 68), "petit.png");
  EXPECT_TRUE(thumb->IsGeneratedImage(CValue(), 68, 0));
  thumb->SetPropertyByNumber(68, Text(u""), 0);
  EXPECT_TRUE(thumb->GetThumbnailValue().IsEmpty());
  // The other kinds do not have it.
  auto* cam = Make<CWebcamKind>(kTypeWebcam, u"CAM");
  EXPECT_THROW(cam->SetPropertyByNumber(68, Text(u"x"), 0), CXPropNomImplemente);
}

TEST_F(ImageFamilyKindTest, APageOfTheThreeKindsIsSavedAndLoadedBackByteForByte) {
  CPage* loaded = LoadedBackPage(u"PAGE_Images", [](CPage* page) {
    auto* map = AddKind<CImageMapKind>(page, kTypeImageMap, "plan");
    for (int i = 0; i < 2; ++i) {
      CElementFacade* zone = map->CreateZone();
      ASSERT_NE(zone, nullptr);
      zone->Release();
    }
    // Set on the second zone, so that the number read back also shows that the zones kept their
    // order.
    map->GetZoneElement(1)->Link().m_nNumber = 7;
    auto* thumb = AddKind<CThumbnailKind>(page, kTypeThumbnail, "VIGN");
    thumb->SetPropertyByNumber(68, Text(u"petit.png"), 0);
    auto* cam = AddKind<CWebcamKind>(page, kTypeWebcam, "CAM");
    cam->SetTemporisation(3000);
  });
  auto* map = dynamic_cast<CImageMapKind*>(loaded->FindChild(nullptr, "plan"));
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->GetZoneCount(), 2);
  EXPECT_EQ(NameOf(map->GetZoneElement(1)), "planL1");
  EXPECT_EQ(map->GetZoneElement(1)->Link().m_nNumber, 7);
  auto* thumb = dynamic_cast<CThumbnailKind*>(loaded->FindChild(nullptr, "VIGN"));
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(ValueText(thumb, 68), "petit.png");
  auto* cam = dynamic_cast<CWebcamKind*>(loaded->FindChild(nullptr, "CAM"));
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->GetTemporisation(), 3000);
  loaded->Release();
}

TEST_F(ImageFamilyKindTest, RefusedBlocksLeaveTheControlAsItWas) {
  // The map's block is last: version, length, then the zone list's version, length
  // and count (no zones).
  auto* empty = Make<CImageMapKind>(kTypeImageMap, u"plan");
  const Bytes mapBytes = Saved(*empty);
  // With no zones the block is five words, 5 * 4 = 20 bytes. From its start the zone list's
  // version is therefore at offset 8 and the count at offset 16, the offsets used in the table
  // below.
  const size_t mapAt = mapBytes.size() - 20;
  // The thumbnail's block is last: version, length, the framed value.
  auto* thumb = Make<CThumbnailKind>(kTypeThumbnail, u"VIGN");
  thumb->SetPropertyByNumber(68, Text(u"v"), 0);
  const Bytes thumbBytes = Saved(*thumb);
  size_t thumbAt = 0;
  // The framed value has no fixed size, so the block is searched for from the end. The version
  // alone could turn up by chance in other bytes; the length must also reach exactly to the end of
  // the data. It counts its own four bytes, hence the size less i less 4.
  for (size_t i = thumbBytes.size() - 8; i > 0 && thumbAt == 0; --i) {
    int32_t version = 0, length = 0;
    std::memcpy(&version, thumbBytes.data() + i, 4);
    std::memcpy(&length, thumbBytes.data() + i + 4, 4);
    if (version == kThumbnailVersion && length == int32_t(thumbBytes.size() - i - 4)) thumbAt = i;
  }
  ASSERT_GT(thumbAt, 0u);

  const struct {
    const char* label;
    bool map;
    size_t offset;  // from the block's start
    int32_t word;
    size_t cut;
    int32_t error;
  } cases[] = {
      {"map version 0", true, 0, 0, 0, errors::kErrVersionTooOld},
      {"map version 1200", true, 0, 1200, 0, errors::kErrVersionTooNew},
      {"zone list 20800", true, 8, 20800, 0, errors::kErrVersionTooNew},
      {"zone count beyond the bytes", true, 16, 1000, 0, errors::kErrStreamOverrun},
      {"negative zone count", true, 16, -1, 0, errors::kErrStreamOverrun},
      {"map block cut", true, 0, kImageMapVersion, 3, errors::kErrStreamOverrun},
      {"thumbnail version 0", false, 0, 0, 0, errors::kErrVersionTooOld},
      {"thumbnail version 100", false, 0, 100, 0, errors::kErrVersionTooNew},
      {"thumbnail block cut", false, 0, kThumbnailVersion, 2, errors::kErrStreamOverrun},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes bytes = c.map ? mapBytes : thumbBytes;
    // In the rows that cut the block the word written is the current version, so the missing bytes
    // are the one thing wrong with them.
    PutWord(bytes, (c.map ? mapAt : thumbAt) + c.offset, c.word);
    bytes.resize(bytes.size() - c.cut);
    if (c.map) {
      auto* target = Make<CImageMapKind>(kTypeImageMap, u"cible");
      // The saved map has no zones, so a load that cleared the list before it refused the block
      // would lose this one.
      CElementFacade* zone = target->CreateZone();
      zone->Release();
      EXPECT_EQ(Load(*target, bytes), c.error);
      ASSERT_EQ(target->GetZoneCount(), 1);
      EXPECT_EQ(NameOf(target->GetZoneElement(0)), "cibleL0");
    } else {
      auto* target = Make<CThumbnailKind>(kTypeThumbnail, u"cible");
      target->SetPropertyByNumber(68, Text(u"avant"), 0);
      EXPECT_EQ(Load(*target, bytes), c.error);
      EXPECT_EQ(ValueText(target, 68), "avant");
    }
  }

  // Version 1: no length and no value.
  Bytes v1(thumbBytes.begin(), thumbBytes.begin() + static_cast<std::ptrdiff_t>(thumbAt) + 4);
  PutWord(v1, thumbAt, 1);
  auto* older = Make<CThumbnailKind>(kTypeThumbnail, u"cible");
  older->SetPropertyByNumber(68, Text(u"avant"), 0);
  EXPECT_EQ(Load(*older, v1), 0);
  EXPECT_TRUE(older->GetThumbnailValue().IsEmpty());

  // Version 2: the value's narrow text is read in code page 1252 and kept wide.
  CValue narrow;
  ASSERT_EQ(narrow.SetBufferFromText("caf\xE9"), kValueDone);
  CSerialStream value(0, 64);
  value.SetLength(0);
  narrow.Save(value);
  const Bytes framed(value.GetData(), value.GetData() + value.GetLength());
  // Here the length word is kept as well, hence 8 bytes; both words are then overwritten and the
  // value's bytes added behind them.
  Bytes v2(thumbBytes.begin(), thumbBytes.begin() + static_cast<std::ptrdiff_t>(thumbAt) + 8);
  PutWord(v2, thumbAt, 2);
  // The length includes its own word, so it is 4 more than the size of the framed value.
  PutWord(v2, thumbAt + 4, int32_t(4 + framed.size()));
  v2.insert(v2.end(), framed.begin(), framed.end());
  auto* second = Make<CThumbnailKind>(kTypeThumbnail, u"cible");
  EXPECT_EQ(Load(*second, v2), 0);
  EXPECT_EQ(second->GetThumbnailValue().GetTypeCode(), kTypeWideText);
  // The single byte E9 is é in code page 1252, which takes the two bytes C3 A9 in UTF-8.
  EXPECT_EQ(ValueText(second, 68), "caf\xC3\xA9");
}

CValue Binary(const Bytes& bytes) {
  CRefBuffer buffer;
  EXPECT_EQ(buffer.AssignBinary(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
  CValue value;
  RequireRefOk(value.SetBinary(buffer));
  return value;
}

// The host's exchange object of a descriptor: a reduced picture and an original.
class CExchange final : public IImageExchange, public IThumbnailExchange {
 public:
  void Reserved0() override {}
  // Only counts and deletes nothing, because the test keeps this object on its stack. The count at
  // the end then shows whether each reference taken was given back.
  void Release() override { --m_nRefCount; }
  IPaintImage* LoadDescribedImage(CImageDescriptor&, int32_t&, int32_t&) override { return nullptr; }
  void PrepareDisplay(const std::u16string&, const std::u16string&, int32_t, int32_t, const CValue&) override {}
  void TakeFile(const std::u16string&, const std::u16string&, const std::u16string&, int32_t) override {}
  void TakePicture(const std::u16string&, const std::u16string&, IPaintImage*) override {}
  void TakeNoPicture(const std::u16string&, const std::u16string&) override {}
  bool GetPicture(int32_t width, int32_t height, uint32_t kind, const CImageDescriptor&, CValue& out) override {
    // Keeps the arguments of the latest request, so that the test can compare the size and display
    // kind that the thumbnail asked for.
    asked = {width, height, static_cast<int32_t>(kind)};
    out.Assign(Binary(picture));
    return true;
  }
  bool GetOriginal(const CImageDescriptor&, CValue& out) override {
    // Counted to show that the original is produced once, even though both its width and its
    // height are read.
    ++originals;
    out.Assign(Binary(original));
    return true;
  }
  // The two pictures differ in size, so the display rectangle tells which of them the thumbnail is
  // showing.
  Bytes picture = Png(6, 3);
  Bytes original = Png(16, 8);
  std::vector<int32_t> asked;
  int32_t originals = 0;
};

TEST_F(ImageFamilyKindTest, TheThumbnailTakesItsPictureAndOriginalFromTheExchangeObject) {
  ASSERT_TRUE(StandInPainter().IsLoaded());
  auto* thumb = Make<CThumbnailKind>(kTypeThumbnail, u"VIGN");
  thumb->SetImageKind(kImageKindDrawn);
  thumb->SetSize(20, 10);
  thumb->ImageStyle().SetDisplayKind(7);
  CExchange exchange;
  // This pointer keeps its own reference until the end of the test, so the descriptor can still be
  // compared after the thumbnail has dropped it.
  auto* descriptor = new CImageDescriptor();
  descriptor->SetExchange(&exchange);
  descriptor->SetSizePair(16, 8);
  CValue value;
  RequireRefOk(value.SetObject(descriptor));
  thumb->SetPropertyByNumber(1, value, 0);
  EXPECT_EQ(exchange.asked, (std::vector<int32_t>{20, 10, 7}));  // the control's inner size, its display kind
  ASSERT_NE(thumb->GetImageObject(), nullptr);
  EXPECT_EQ(thumb->GetThumbDescriptor(), descriptor);
  // The rectangle is in the reduced picture's own pixels, 6 by 3, while the width reported next is
  // the control's 20.
  EXPECT_EQ(thumb->GetDisplayRect(), (CImageRect{0, 0, 6, 3}));
  EXPECT_EQ(thumb->GetImageWidth(), 20);  // reduced: the control's size

  // While the original is asked for, it is produced once and shown whole.
  thumb->SetOriginalMode(true);
  EXPECT_EQ(thumb->GetImageWidth(), 16);
  EXPECT_EQ(thumb->GetImageHeight(), 8);
  EXPECT_EQ(exchange.originals, 1);
  // The rectangle still belongs to the 6 by 3 picture until this call fits it to the image now
  // shown, the 16 by 8 original.
  thumb->ClampDisplayRect();
  EXPECT_EQ(thumb->GetDisplayRect(), (CImageRect{0, 0, 16, 8}));
  thumb->SetOriginalMode(false);

  // The descriptor's content from the exchange object's original.
  auto* asked = new CImageDescriptor();
  asked->SetExchange(&exchange);
  asked->SetSizePair(16, 8);
  thumb->FillDescriptorContent(*asked);
  EXPECT_EQ(asked->GetFlags() & CImageDescriptor::kHasContent, CImageDescriptor::kHasContent);
  // The content is as long as the encoded picture, so the original's bytes are handed over and not
  // a decoded image.
  EXPECT_EQ(asked->GetContent().GetLength(), static_cast<int32_t>(exchange.original.size()));
  asked->Release();

  // A new image that fails keeps the descriptor and the original; one that is taken
  // drops both.
  EXPECT_FALSE(thumb->SetSingleImage(Text(u"missing.png"), false, false, true));
  EXPECT_EQ(thumb->GetThumbDescriptor(), descriptor);
  EXPECT_NE(thumb->GetOriginalImage(), nullptr);
  EXPECT_TRUE(thumb->SetSingleImage(Binary(Png(4, 4)), false, false, true));
  EXPECT_EQ(thumb->GetThumbDescriptor(), nullptr);
  EXPECT_EQ(thumb->GetOriginalImage(), nullptr);
  // The value and the test's own pointer hold the last references to the descriptor. Once both are
  // gone its hold on the exchange object ends too, and the count is back at the 1 it started with.
  value.Clear();
  descriptor->Release();
  EXPECT_EQ(exchange.m_nRefCount, 1);
}

// The compiled page description: the map's header from 1071, its zones from 1071, and
// the action flag 2 below 1072. The image's levels are stood in for by one word.
class CCompiledMap final : public CImageMapControl {
 public:
  using CImageMapControl::CImageMapControl;
  int32_t imageWord = 0;

 protected:
  // Takes exactly one word from the stream, so the words after it are left for the map's own
  // fields.
  void LoadCompiledImage(CSerialStream& stream, const CSerialOptions&) override { imageWord = stream.ReadDwordValue(); }
};

TEST_F(ImageFamilyKindTest, TheCompiledMapFormByVersion) {
  // The first word is the version from 1071 on; below that it already belongs to the image, which
  // is why 500 and 1070 come back as imageWord. At 1200 the load is refused before the image is
  // read, so imageWord stays 0. With a count of 50 the image has been read as 77, but the flag and
  // the zone are as they were.
  const struct {
    std::vector<int32_t> words;
    int32_t error;
    int32_t imageWord;
    int32_t flag;
    int32_t zones;
  } cases[] = {
      {{500}, 0, 500, 2, 0},  // no header: the word is the image's
      {{1070}, 0, 1070, 2, 0},
      {{1071, 99, 77, 0}, 0, 77, 2, 0},  // header, image, no zones
      {{1072, 99, 77, 0}, 0, 77, 5, 0},  // the stored flag kept
      {{1199, 99, 77, 0}, 0, 77, 5, 0},
      {{1200, 99, 77, 0}, errors::kErrVersionTooNew, 0, 5, 1},
      {{1072, 99, 77, 50}, errors::kErrStreamOverrun, 77, 5, 1},  // a count the bytes cannot hold
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words[0]);
    // One word more than the case lists, for the type code that Load reads first.
    Bytes bytes((c.words.size() + 1) * 4);
    const int32_t type = kTypeImageMap;
    std::memcpy(bytes.data(), &type, 4);
    std::memcpy(bytes.data() + 4, c.words.data(), c.words.size() * 4);
    // Created directly and not through the registry, which would make the ordinary map without the
    // replaced image reader. The holder takes over the reference.
    auto* map = new CCompiledMap(nullptr);
    CElementRef hold(map);
    map->SetAlias("plan");
    // A zone to lose: a load that succeeds with no zones in the data must bring the count to 0,
    // and a refused one must leave it at 1.
    CElementFacade* zone = map->CreateZone();
    zone->Release();
    // Differs from the 2 that loading forces below version 1072, so the result shows whether the
    // flag was replaced or kept.
    map->Action().m_nValue = 5;
    EXPECT_EQ(Load(*map, bytes, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy)), c.error);
    EXPECT_EQ(map->imageWord, c.imageWord);
    EXPECT_EQ(map->Action().m_nValue, c.flag);
    EXPECT_EQ(map->GetZoneCount(), c.zones);
  }
}

}  // namespace image_family
}  // namespace qz::test
