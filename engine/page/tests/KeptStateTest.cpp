// A page's state save copies the bytes of the controls that did not change since its
// last save: the saved state must be the one a save that writes everything gives, byte
// for byte, whatever changed in between.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/page/tests/PageTestSupport.h"
#include "engine/page/tests/SavedStateTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace kept_state_test {

using namespace saved_state_support;

// A control that counts the saves that wrote it (rather than copying its bytes).
class CCountingControl final : public CNamedTestControl {
 public:
  using CNamedTestControl::CNamedTestControl;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override {
    ++saves;
    CNamedTestControl::SaveState(stream, options);
  }
  int saves = 0;
};

CCountingControl* AddCounting(CContainerElement* parent, const char* alias) {
  auto* control = new CCountingControl(kTypeCell, alias);
  parent->AddChild(control, true);
  control->Release();
  return control;
}

CElement* MakeCounting(int32_t type, CContainerElement* /*owner*/) { return new CCountingControl(type, ""); }

}  // namespace kept_state_test

class KeptStateTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    m_page = new CPage(nullptr, 0);
    m_page->AfterCreate();
    m_page->SetName(u"PAGE_KEPT");
  }
  void TearDown() override {
    m_page->Release();
    EngineFixture::TearDown();
  }
  CPage* m_page = nullptr;
};

// The copies are taken: an unchanged page writes no control again; a changed control
// writes itself and the controls above it write their own blocks, the rest is copied.
TEST_F(KeptStateTest, OnlyChangedControlsAndTheirOwnersAreWrittenAgain) {
  using namespace kept_state_test;
  CCountingControl* cell = AddCounting(m_page, "CELL");
  CCountingControl* inner = AddCounting(cell, "INNER");
  CCountingControl* other = AddCounting(cell, "OTHER");
  CCountingControl* alone = AddCounting(m_page, "ALONE");
  const std::vector<CCountingControl*> all{cell, inner, other, alone};
  auto counts = [&] {
    std::vector<int> out;
    for (CCountingControl* control : all) out.push_back(control->saves);
    for (CCountingControl* control : all) control->saves = 0;
    return out;
  };

  const Bytes first = Saved(*m_page);
  EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(Saved(*m_page), first);
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0}));

  inner->SetPropertyByNumber(0, Text(u"RENAMED"), 1);
  const Bytes renamed = Saved(*m_page);
  EXPECT_NE(renamed, first);
  EXPECT_EQ(counts(), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(SavedFresh(*m_page), renamed);
  (void)counts();

  // A change of the cell itself writes everything below it again.
  cell->SetPropertyByNumber(0, Text(u"CELL2"), 1);
  (void)Saved(*m_page);
  EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 0}));

  // A child removed: its owner writes its list again, the others are copied.
  const CElementRef keep(other);  // the test's own reference once the list drops its one
  other->AddRef();
  ASSERT_TRUE(cell->RemoveChild(other));
  const Bytes removed = Saved(*m_page);
  EXPECT_EQ(cell->saves, 1);
  EXPECT_EQ(inner->saves, 0);
  EXPECT_EQ(alone->saves, 0);
  EXPECT_EQ(SavedFresh(*m_page), removed);

  // Code of the host may reach anything: nothing is copied after it.
  (void)counts();
  { const CKeptStateForgetScope hostCode; }
  (void)Saved(*m_page);
  EXPECT_EQ(cell->saves + inner->saves + alone->saves, 3);
}

// A save into another stream or with other options copies nothing and keeps the page's
// copies as they are; a page loaded from a state starts without copies.
TEST_F(KeptStateTest, OtherSavesAndLoadsNeitherUseNorSpoilTheCopies) {
  using namespace kept_state_test;
  CCountingControl* control = AddCounting(m_page, "ONE");
  const Bytes first = Saved(*m_page);
  control->saves = 0;
  CByteBuffer single;
  control->SaveToBuffer(single);
  EXPECT_EQ(control->saves, 1);
  CElementRef other(new CPage(nullptr, 0));
  static_cast<CPage*>(other.Get())->AfterCreate();
  m_page->CopyStateTo(*static_cast<CPage*>(other.Get()));
  EXPECT_EQ(control->saves, 2);
  EXPECT_EQ(Saved(*m_page), first);
  EXPECT_EQ(control->saves, 2);

  ControlServices().framework.savedChildFactory.store(&MakeCounting);
  m_page->LoadFromBuffer(first.data(), first.size(), false, nullptr);
  ControlServices().framework.savedChildFactory.store(nullptr);
  EXPECT_EQ(Saved(*m_page), first);
  EXPECT_EQ(SavedFresh(*m_page), first);
}

// Every kind of the catalogue, changed through each of its properties and through the
// browser's posted values and events, saves what a save writing everything writes.
TEST_F(KeptStateTest, EveryKindChangedSavesTheBytesOfAFreshSave) {
  using namespace kept_state_test;
  int kinds = 0;
  for (int32_t type = 0; type < kControlTypeCount; ++type) {
    if (!IsControlTypeInUse(type) || !(GetControlTypeDef(type).m_nFlags & kTypeFlagSavedChild)) continue;
    CElementRef page(new CPage(nullptr, 0));
    auto* p = static_cast<CPage*>(page.Get());
    p->AfterCreate();
    CElement* made = AddChangedAndSibling(*p, type);
    if (!made) continue;
    ++kinds;
    Bytes before;
    Try([&] { before = Saved(*p); });
    if (before.empty()) continue;
    for (int32_t property = 0; property <= 136; ++property) {
      for (const CValue& value : {Int(1), Text(u"Ab,2"), Int(0)}) {
        Try([&] { made->SetPropertyByNumber(property, value, 1); });
      }
      Bytes kept;
      Try([&] { kept = Saved(*p); });
      Bytes fresh;
      Try([&] { fresh = SavedFresh(*p); });
      ASSERT_EQ(kept, fresh) << "type " << type << " property " << property;
    }
    Try([&] { PostTo(*made, "posted"); });
    const Bytes kept = Saved(*p);
    ASSERT_EQ(kept, SavedFresh(*p)) << "type " << type << " posted";
  }
  EXPECT_GT(kinds, 20);
}

// Random changes over a page of nested controls of several kinds, the state saved with
// copies after each few and compared with a fresh save.
TEST_F(KeptStateTest, RandomChangesOverAPageSaveWhatAFreshSaveWrites) {
  using namespace kept_state_test;
  std::mt19937 random(67);
  const int32_t kinds[] = {kTypeEdit, kTypeStatic, kTypeCell, kTypeCell, kTypeHtmlText, kTypeFormattedStatic};
  std::vector<CElement*> controls;
  auto addControl = [&](CContainerElement* parent) {
    const int32_t type = kinds[random() % std::size(kinds)];
    CElement* made = nullptr;
    if (CreateControl(type, parent, false, made) != 1 || !made) return;
    const std::u16string name = u"C" + std::u16string(1, char16_t(u'A' + controls.size() % 26)) +
                                std::u16string(1, char16_t(u'0' + controls.size() / 26 % 10));
    made->SetName(name.c_str());
    parent->AddChild(made, true);
    made->Release();
    controls.push_back(made);
  };
  for (int i = 0; i < 40; ++i) {
    CContainerElement* parent = m_page;
    if (!controls.empty() && random() % 2) {
      CElement* candidate = controls[random() % controls.size()];
      if (candidate->GetTypeCode() == kTypeCell) parent = candidate->AsContainer();
    }
    addControl(parent);
  }
  const int32_t properties[] = {0, 1, 3, 5, 6, 10, 11, 12, 16, 17, 18, 20, 33, 41, 42, 44, 45, 57, 83, 84, 113};
  const CValue values[] = {Int(0), Int(1), Int(120), Text(u"x"), Text(u"posted text"), Text(u"3,2,5")};
  Bytes last = Saved(*m_page);
  for (int round = 0; round < 400; ++round) {
    CElement* target = controls[random() % controls.size()];
    switch (random() % 8) {
      case 0:
        Try([&] { PostTo(*target, "posted"); });
        break;
      case 1:
        if (CContainerElement* container = target->AsContainer(); container && target->GetTypeCode() == kTypeCell) {
          addControl(container);
        }
        break;
      default:
        Try([&] {
          target->SetPropertyByNumber(properties[random() % std::size(properties)], values[random() % std::size(values)],
                                      1);
        });
        break;
    }
    if (round % 3 == 0) {
      const Bytes kept = Saved(*m_page);
      ASSERT_EQ(kept, SavedFresh(*m_page)) << "round " << round;
      last = kept;
    }
  }
  EXPECT_FALSE(last.empty());
}

}  // namespace qz::test
