// The HTML static's older saved forms (1070: no word of its own; 1071 and later: a
// version and one more word before the control level, then the item list without its
// version word), built here byte by byte, and their refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "controls/basic/static/StaticControl.h"
#include "controls/basic/static/StaticItemList.h"
#include "controls/framework/control/tests/LegacyControlBlock.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"

namespace qz::test {
namespace {

constexpr uint32_t kAfter = 0x5A5A5A5A;  // a word that belongs to whoever reads on

Bytes Narrow(const std::string& text) { return Bytes(text.begin(), text.end()) << Bytes{0}; }

// The control level of older data (name "ANCIEN", pending value "valeur").
Bytes OlderControlLevel() { return Bytes(std::begin(kLegacyControl606), std::end(kLegacyControl606)); }

// One item of the older list: its name and 64-bit identifier, its link record in the
// older layout (version 120: kind, two texts, number, one word passed over), its alias.
Bytes OlderItem(const std::string& name, const std::string& alias) {
  return Narrow(name) << Le32(7) << Le32(0) << Le32(120) << Le32(2) << Narrow("PAGE_X") << Narrow("") << Le32(9)
                      << Le32(0) << Narrow(alias);
}

// The whole older form of a version: the control level, and from 1071 the version
// word, one more word and the item list (a count, then the items).
Bytes OlderHtmlStatic(int32_t version, int32_t items) {
  if (version <= 1070) return OlderControlLevel() << Le32(kAfter);
  Bytes list = Le32(static_cast<uint32_t>(items));
  for (int32_t i = 0; i < items; ++i) list = list << OlderItem("LIEN" + std::to_string(i + 1), "A" + std::to_string(i));
  return Le32(static_cast<uint32_t>(version)) << Le32(0xEEEEEEEE) << OlderControlLevel() << list << Le32(kAfter);
}

using ControlPtr = std::unique_ptr<CHtmlStaticControl, void (*)(CElement*)>;
ControlPtr MakeHtmlStatic() {
  return {new CHtmlStaticControl(nullptr), [](CElement* e) { e->Release(); }};
}

// Loads the bytes as older data; answers the error raised (0 when none).
int32_t LoadOlder(CHtmlStaticControl& control, const Bytes& bytes, uint32_t* left = nullptr) {
  CSerialStream stream;
  Load(stream, bytes);
  const int32_t error =
      ErrorOf([&] { control.LoadState(stream, CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy)); });
  if (left) *left = stream.Remaining();
  return error;
}

using HtmlStaticOlderFormsTest = ElementFixture;

TEST_F(HtmlStaticOlderFormsTest, EachOlderVersionReads) {
  struct Case {
    int32_t version;
    int32_t items;
    int32_t captionState;  // -1: as it was before the load
  };
  const Case cases[] = {
      {1070, 0, CCaptionedElement::kCaptionPlainChecked},
      {1071, 0, CCaptionedElement::kCaptionPlainChecked},
      {1071, 2, CCaptionedElement::kCaptionPlainChecked},
      {1072, 1, -1},
      {1099, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.version << " with " << c.items << " items");
    auto control = MakeHtmlStatic();
    control->SetCaptionState(7);
    uint32_t left = 0;
    ASSERT_EQ(LoadOlder(*control, OlderHtmlStatic(c.version, c.items), &left), 0);
    EXPECT_EQ(left, 4u);  // the next word is left for what follows
    EXPECT_EQ(std::u16string(control->GetName()), u"ANCIEN");
    EXPECT_EQ(control->GetCaptionState(), c.captionState == -1 ? 7 : c.captionState);
    ASSERT_EQ(control->Items().GetCount(), c.items);
    for (int32_t i = 0; i < c.items; ++i) {
      const std::u16string name = u"LIEN" + std::u16string(1, static_cast<char16_t>(u'1' + i));
      EXPECT_NE(control->Items().FindByName(name.c_str()), nullptr) << i;
    }
  }
}

TEST_F(HtmlStaticOlderFormsTest, CutOrOverCountedFormsAreRefused) {
  const Bytes whole = OlderHtmlStatic(1071, 2);
  const size_t listAt = 8 + sizeof(kLegacyControl606);
  // Cut anywhere (the word that follows the form is not part of it).
  for (size_t cut = 0; cut < whole.size() - 4; cut += 5) {
    auto control = MakeHtmlStatic();
    EXPECT_EQ(LoadOlder(*control, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))),
              errors::kErrStreamOverrun)
        << cut;
  }
  struct Case {
    const char* what;
    uint32_t count;
  };
  const Case cases[] = {
      {"a count beyond the bytes left", 0x40000000u},
      {"a negative count", 0xFFFFFFFFu},
      {"one item more than written", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = whole;
    const Bytes count = Le32(c.count);
    std::copy(count.begin(), count.end(), bad.begin() + static_cast<std::ptrdiff_t>(listAt));
    bad.resize(bad.size() - 4);
    auto control = MakeHtmlStatic();
    control->Items().AddItem()->Release();
    EXPECT_EQ(LoadOlder(*control, bad), errors::kErrStreamOverrun);
    EXPECT_EQ(control->Items().GetCount(), 1);  // a refused list leaves the items as they were
  }
}

}  // namespace
}  // namespace qz::test
