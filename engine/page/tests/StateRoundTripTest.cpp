// A control saved, loaded into a new page and saved again gives back the bytes it was
// loaded from, but for the few things a load settles (SettleAsALoadDoes): nothing the
// user set is lost or changed by the load, a state a page saves always loads again, and
// the loaded page reads back the same property values as the page it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "controls/framework/element/KeptState.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/lists/combo/ComboBoxControl.h"
#include "controls/rich/sitemap/SiteMapControl.h"
#include "controls/tables/cell/CellControl.h"
#include "controls/tables/table/TableControl.h"
#include "drawing/styles/StyleRecord.h"
#include "drawing/styles/TextStyle.h"
#include "engine/page/tests/PageTestSupport.h"
#include "engine/page/tests/SavedStateTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace state_round_trip_test {

using namespace saved_state_support;

// The page's state uncompressed (a load reads either form).
Bytes SavedPlain(CPage& page) {
  ForgetAllKeptStates();
  CSerialStream stream(0, 65536);
  page.WriteHeader(stream, CSerialOptions{});
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

// One element's own state, uncompressed (for the messages: where two saves part).
Bytes ElementBytes(CElement& element) {
  CByteBuffer buffer;
  element.SaveToBuffer(buffer);
  return {buffer.GetData(), buffer.GetData() + buffer.GetSize()};
}

// A new page loaded from the bytes (one reference, the caller's).
CElement* Loaded(const Bytes& state) {
  auto* page = new CPage(nullptr, 0);
  page->AfterCreate();
  try {
    page->LoadFromBuffer(state.data(), state.size(), false, nullptr);
  } catch (...) {
    page->Release();
    throw;
  }
  return page;
}

// Where two byte strings part, with the bytes around it, in hexadecimal.
std::string WhereTheyPart(const Bytes& a, const Bytes& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  auto hex = [at](const Bytes& bytes) {
    std::string out;
    const size_t from = at >= 24 ? at - 24 : 0;
    for (size_t i = from; i < bytes.size() && i < at + 40; ++i) {
      char digits[4];
      std::snprintf(digits, sizeof digits, i == at ? "|%02X" : " %02X", bytes[i]);
      out += digits;
    }
    return out;
  };
  return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", first difference at " +
         std::to_string(at) + "\n  first:" + hex(a) + "\n  again:" + hex(b);
}

// Each property's value as text ("" for what the kind does not answer or answers as
// an object, whose text names no state).
std::vector<std::string> PropertyTexts(CElement& element) {
  std::vector<std::string> out;
  for (int32_t property = 0; property <= 136; ++property) {
    std::string text;
    Try([&] {
      CValue value;
      element.GetPropertyByNumber(property, value);
      const uint8_t code = value.GetTypeCode();
      const bool plain = CValue::IsTextType(code) || CValue::IsNumericType(code) || code == kTypeBoolean;
      if (!plain && code != kTypeEmpty) return;
      CRefString debug;
      (void)CValue::GetDebugText(debug, value);
      const char16_t* characters = debug.GetText();
      for (; characters && *characters; ++characters) text += char(*characters < 128 ? *characters : '?');
      text += "/" + std::to_string(value.GetTypeCode());
    });
    out.push_back(std::move(text));
  }
  return out;
}

// What a load settles, done to the controls of the page the state was saved from, so
// that this page then saves the bytes the loaded page saves:
//   - a list's (or table's) normal-row background that is none becomes white;
//   - an HTML text's caption state becomes 1 (static text);
//   - a cell drops its pending value (its value lives in its caption, from which the
//     output is prepared again).
// Everything else a load keeps as it was saved.
void SettleAsALoadDoes(CControl& control) {
  if (auto* record = dynamic_cast<CListStyleRecord*>(control.GetStyleRecord())) {
    CTextStyle& normal = record->Rows().Normal();
    if (normal.GetBackColour() == kStyleColourNone || normal.GetBackColour() == 0xFFFFFFFFu) {
      normal.SetBackColour(0xFFFFFFu);
    }
  }
  if (control.GetTypeCode() == kTypeHtmlText) control.SetCaptionState(CCaptionedElement::kCaptionPlainChecked);
  // (The collapsible pane, a cell, keeps its pending value: property 16 is its initial state.)
  if (dynamic_cast<CCellControl*>(&control) && control.GetTypeCode() != kTypeHs) {
    control.SetPropertyByNumber(16, CValue(), 1);
  }
  if (auto* combo = dynamic_cast<CComboBoxControl*>(&control); combo && combo->GetList()) {
    SettleAsALoadDoes(*combo->GetList());  // its list part
  }
  // A loaded site-map path writes a text separator, and names its empty classes.
  if (auto* path = dynamic_cast<CSiteMapPathControl*>(&control)) {
    path->SetSeparatorImage(false);
    for (int32_t n = 0; n < kPathClassCount; ++n) {
      if (path->GetClassText(n).empty()) path->SetClassText(n, std::string(path->GetAlias()) + "_" + std::to_string(n));
    }
  }
}

void SettleAsALoadDoes(CContainerElement& container) {
  for (int32_t i = 0; i < container.GetChildCount(); ++i) {
    CElement* child = container.GetChild(i);
    if (CControl* control = child->AsControl()) SettleAsALoadDoes(*control);
    if (CContainerElement* inner = child->AsContainer()) SettleAsALoadDoes(*inner);
  }
}

// A page holding two controls of the kind: the first (answered; null when the kind
// makes no control) set through each property (its name too) and a posted value
// unless `changed` is false, the second as made.
CElement* MakeKindPage(int32_t type, CElementRef& page, bool changed = true) {
  page.Reset(new CPage(nullptr, 0));
  auto* p = static_cast<CPage*>(page.Get());
  p->AfterCreate();
  p->SetName(u"PAGE_ROUND");
  CElement* made = AddChangedAndSibling(*p, type);
  if (!made) return nullptr;
  if (!changed) return made;
  for (int32_t property = 0; property <= 136; ++property) {
    const CValue value = property % 2 ? Int(1) : Text(u"Ab,2");
    Try([&] { made->SetPropertyByNumber(property, value, 1); });
  }
  Try([&] { PostTo(*made, "posted"); });
  return made;
}

}  // namespace state_round_trip_test

class StateRoundTripTest : public EngineFixture {};

// Every kind of the catalogue, changed through each of its properties and a posted
// value, saved, loaded into a new page and saved again: the same bytes; the page loaded
// from those answers every property as the first loaded page does.
TEST_F(StateRoundTripTest, EveryKindLoadedAndSavedAgainGivesTheBytesItWasLoadedFrom) {
  using namespace state_round_trip_test;
  int kinds = 0;
  for (int32_t type = 0; type < kControlTypeCount; ++type) {
    if (!IsControlTypeInUse(type) || !(GetControlTypeDef(type).m_nFlags & kTypeFlagSavedChild)) continue;
    CElementRef page;
    CElement* changed = MakeKindPage(type, page);
    if (!changed) continue;
    Bytes state;
    Try([&] { state = SavedFresh(*static_cast<CPage*>(page.Get())); });
    if (state.empty()) continue;
    ++kinds;
    SettleAsALoadDoes(*static_cast<CPage*>(page.Get()));
    const Bytes settled = SavedFresh(*static_cast<CPage*>(page.Get()));
    CElementRef loaded;
    Try([&] { loaded.Reset(Loaded(state)); });
    ASSERT_TRUE(loaded) << "type " << type;
    auto* first = static_cast<CPage*>(loaded.Get());
    CElement* firstChanged = first->GetChild(0);
    ASSERT_NE(firstChanged, nullptr) << "type " << type;
    const Bytes again = SavedFresh(*first);
    if (again != settled) {
      std::string where;
      auto* original = static_cast<CPage*>(page.Get());
      for (int32_t i = 0; i < original->GetChildCount() && i < first->GetChildCount(); ++i) {
        const Bytes a = ElementBytes(*original->GetChild(i)), b = ElementBytes(*first->GetChild(i));
        if (a != b) where += "\nchild " + std::to_string(i) + ": " + WhereTheyPart(a, b);
      }
      ADD_FAILURE() << "type " << type << where
                    << "\npage: " << WhereTheyPart(ElementBytes(*original), ElementBytes(*first));
    }

    const CElementRef reloaded(Loaded(again));
    auto* second = static_cast<CPage*>(reloaded.Get());
    EXPECT_EQ(SavedFresh(*second), again) << "type " << type << " saved a second time";
    CElement* secondChanged = second->GetChild(0);
    ASSERT_NE(secondChanged, nullptr) << "type " << type;
    const std::vector<std::string> before = PropertyTexts(*firstChanged);
    const std::vector<std::string> after = PropertyTexts(*secondChanged);
    for (size_t property = 0; property < before.size(); ++property) {
      EXPECT_EQ(before[property], after[property]) << "type " << type << " property " << property;
    }
  }
  EXPECT_GT(kinds, 20);
}

// A table's row styles (its colours, its font, the selected rows' colours cleared by
// the browser's code) are those of its style record: a table loaded from its state
// draws and answers them as the table it was saved from; a new table's are the
// record's.
TEST_F(StateRoundTripTest, ATableKeepsItsRowStylesThroughItsState) {
  using namespace state_round_trip_test;
  struct CRowStyles {
    uint32_t oddText, oddBack, evenText, evenBack, selectedText, selectedBack;
    std::string face;
    int32_t weight;
    bool operator==(const CRowStyles&) const = default;
  };
  auto styles = [](CTableControl& table) {
    LOGFONTW font{};
    CRefString face;
    table.GetRowStyle(0).Font().GetLogFont(&font, nullptr, &face);
    std::string ascii;
    for (const char16_t* c = face.GetText(); *c; ++c) ascii += char(*c);
    return CRowStyles{table.GetRowStyle(0).GetTextColour(),
                      table.GetRowStyle(0).GetBackColour(),
                      table.GetRowStyle(1).GetTextColour(),
                      table.GetRowStyle(1).GetBackColour(),
                      table.GetSelectedRowStyle().GetTextColour(),
                      table.GetSelectedRowStyle().GetBackColour(),
                      ascii,
                      font.lfWeight};
  };
  auto savedAndLoaded = [](CPage& page, CElementRef& loaded) {
    loaded.Reset(Loaded(SavedFresh(page)));
    return dynamic_cast<CTableControl*>(static_cast<CPage*>(loaded.Get())->GetChild(0));
  };

  CElementRef page(new CPage(nullptr, 0));
  auto* p = static_cast<CPage*>(page.Get());
  p->AfterCreate();
  p->SetName(u"PAGE_ROUND");
  CElement* made = nullptr;
  ASSERT_EQ(CreateControl(kTypeTable, p, false, made), 1);
  p->AddChild(made, true);
  made->Release();
  auto* table = dynamic_cast<CTableControl*>(made);
  ASSERT_NE(table, nullptr);

  // New: the record's row styles.
  const CRowStyles fresh = styles(*table);
  EXPECT_EQ(fresh.oddBack, 0xFFFFFFu);
  EXPECT_EQ(fresh.evenBack, 0xE8FFFFu);
  EXPECT_EQ(fresh.selectedBack, 0x800000u);
  CElementRef loaded;
  CTableControl* again = savedAndLoaded(*p, loaded);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(styles(*again), fresh);

  // Changed through the properties and the browser's code of the selected rows.
  table->SetPropertyByNumber(10, Int(0x123456), 1);
  table->SetPropertyByNumber(11, Int(0x00FF00), 1);
  table->SetPropertyByNumber(47, Int(1), 1);
  table->SetPropertyByNumber(49, Text(u"Serif"), 1);
  table->SetPropertyByNumber(10,
                             Text(u"\x1F"
                                  u"B"),
                             1);
  const CRowStyles changed = styles(*table);
  EXPECT_EQ(changed.oddBack, 0x00FF00u);
  EXPECT_EQ(changed.evenText, 0x123456u);
  EXPECT_EQ(changed.selectedBack, kStyleColourNone);
  EXPECT_EQ(changed.face, "Serif");
  again = savedAndLoaded(*p, loaded);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(styles(*again), changed);
  const std::vector<std::string> before = PropertyTexts(*table);
  const std::vector<std::string> after = PropertyTexts(*again);
  for (size_t property : {10, 11, 47, 49}) EXPECT_EQ(before[property], after[property]) << "property " << property;
  EXPECT_EQ(after[11], "65280/8");
}

// Every kind, each property set alone to each of a few values: whatever a setter
// takes, the page's state loads again and saves the same bytes (but for what a load
// settles).
TEST_F(StateRoundTripTest, WhatAPropertyTakesLoadsAgain) {
  using namespace state_round_trip_test;
  const CValue values[] = {Int(120), Text(u"x"), Int(-1), Int(0x7FFFFFFF), Text(u"3,2,5"), Int(-3), Int(2)};
  for (int32_t type = 0; type < kControlTypeCount; ++type) {
    if (!IsControlTypeInUse(type) || !(GetControlTypeDef(type).m_nFlags & kTypeFlagSavedChild)) continue;
    for (int32_t property = 0; property <= 136; ++property) {
      for (const CValue& value : values) {
        CElementRef page;
        CElement* made = MakeKindPage(type, page, false);
        if (!made) break;
        // A value refused leaves the kind as made, which the test above covers.
        if (!Try([&] { made->SetPropertyByNumber(property, value, 1); })) continue;
        auto* p = static_cast<CPage*>(page.Get());
        Bytes state;
        Try([&] { state = SavedPlain(*p); });
        if (state.empty()) continue;
        SettleAsALoadDoes(*p);
        const Bytes settled = SavedPlain(*p);
        CElementRef loaded;
        try {
          loaded.Reset(Loaded(state));
        } catch (const CXError& error) {
          ADD_FAILURE() << "type " << type << " property " << property << ": error " << error.GetId();
          continue;
        }
        ASSERT_EQ(SavedPlain(*static_cast<CPage*>(loaded.Get())), settled)
            << "type " << type << " property " << property;
      }
    }
  }
}

// A source kind the list does not know is refused with the property error; the list
// keeps its kind.
TEST_F(StateRoundTripTest, AListRefusesASourceKindItDoesNotKnow) {
  using namespace state_round_trip_test;
  CElementRef page;
  CElement* list = MakeKindPage(kTypeList, page, false);
  ASSERT_NE(list, nullptr);
  for (int32_t kind : {-1, 4, 120}) {
    try {
      list->SetPropertyByNumber(67, Int(kind), 1);
      ADD_FAILURE() << "kind " << kind << " taken";
    } catch (const CXError& error) {
      EXPECT_EQ(error.GetId(), errors::kErrBadPropertyValue);
    }
    CValue held;
    list->GetPropertyByNumber(67, held);
    int32_t number = -9;
    ASSERT_EQ(held.GetInt(number), 0);
    EXPECT_EQ(number, 0);
  }
  list->SetPropertyByNumber(67, Int(3), 1);
  EXPECT_NO_THROW(CElementRef(Loaded(SavedFresh(*static_cast<CPage*>(page.Get())))));
}

// A combo box's older block (version 701) holds its list part only: the option and the
// edit text are not read from it, whatever follows.
TEST_F(StateRoundTripTest, AComboBoxLoadsItsOlderBlockWithoutOptionAndEditText) {
  using namespace state_round_trip_test;
  CElementRef page;
  auto* combo = dynamic_cast<CComboBoxControl*>(MakeKindPage(kTypeCombo, page, false));
  ASSERT_NE(combo, nullptr);
  combo->SetComboOption(5);
  combo->SetEditText(u"abc");
  const Bytes saved = SavedPlain(*static_cast<CPage*>(page.Get()));
  CSerialStream tail;
  tail.WriteDword(5);
  tail.WriteTaggedUtf8(u"abc", false);
  const Bytes rest(tail.GetData(), tail.GetData() + tail.GetLength());
  // The combo box's block: its version, then a length that ends it right after the rest.
  size_t block = 0;
  for (size_t i = 0; i + 8 + rest.size() <= saved.size() && !block; ++i) {
    uint32_t version = 0, length = 0;
    std::memcpy(&version, &saved[i], 4);
    std::memcpy(&length, &saved[i + 4], 4);
    const size_t end = i + 4 + length;
    if (version == uint32_t(kComboVersion) && end <= saved.size() && end >= rest.size() + i + 8 &&
        std::equal(rest.begin(), rest.end(), saved.begin() + std::ptrdiff_t(end - rest.size()))) {
      block = i;
    }
  }
  ASSERT_NE(block, 0U);
  for (const auto& [version, option, text] : {std::tuple{kComboVersion, 5, u"abc"}, std::tuple{701, 0, u""}}) {
    SCOPED_TRACE(version);
    Bytes changed = saved;
    const auto word = uint32_t(version);
    std::memcpy(&changed[block], &word, 4);
    CElementRef loaded(Loaded(changed));
    ASSERT_TRUE(loaded);
    auto* again = dynamic_cast<CComboBoxControl*>(static_cast<CPage*>(loaded.Get())->GetChild(0));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetList(), nullptr);
    EXPECT_EQ(again->GetComboOption(), option);
    EXPECT_EQ(again->GetEditText(), text);
  }
}

}  // namespace qz::test
