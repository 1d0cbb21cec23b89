#include "controls/framework/element/CodeContext.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "foundation/testing/AllocationSweep.h"
#include "standins/host/HostKitStub.h"

namespace qz {
namespace {

standin::HostKitClient& Kit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

// A composite: its own holder serves the controls inside it.
class CTestComposite final : public test::CTestElement {
 public:
  using CTestElement::CTestElement;
  CHostObjectHolder* GetContextHolder() override { return &holder; }
  CHostObjectHolder holder;
};

class CodeContextTest : public test::ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    ASSERT_TRUE(Kit().IsLoaded());
    Kit().Reset();
    m_page = new test::CTestPage(u"PAGE_Accueil");
    m_page->GetContextHolder()->Attach(Host(), m_page);
    m_composite = new CTestComposite(m_page, u"CMP_Fiche");
    m_page->AddChild(m_composite, true);
    m_composite->Release();
    m_inner = test::AddTestChild(m_composite, u"SAI_Nom");
    m_liveAtStart = Kit().LiveObjects();
  }
  void TearDown() override {
    m_composite->holder.Detach(true, false);
    m_page->GetContextHolder()->Detach(false, false);
    m_page->Release();
    EXPECT_EQ(Kit().LiveObjects(), m_liveAtStart) << "code contexts left alive";
    Kit().Reset();
    ElementFixture::TearDown();
  }
  // The composite's refresh: its context made inside the page's, under the page's
  // context identifier.
  bool AttachComposite(void* hostObject = nullptr) {
    const uint64_t parent = GetContextId(*m_page->GetContextHolder());
    return AttachChildContext(m_composite->holder, *m_page->GetContextHolder(), parent, hostObject, m_composite);
  }

  test::CTestPage* m_page = nullptr;
  CTestComposite* m_composite = nullptr;
  CElement* m_inner = nullptr;
  size_t m_liveAtStart = 0;
};

TEST_F(CodeContextTest, ACompositeRunsTheCodeOfItsControlsInAContextMadeInsideTheEnclosingOne) {
  int hostObject = 0;
  ASSERT_TRUE(AttachComposite(&hostObject));
  const auto made = Calls("Exec.CreateChildContext");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].anArgs[0], 0);
  EXPECT_EQ(made[0].anArgs[1], 4);
  EXPECT_EQ(made[0].anArgs[2], 1);  // the page's context
  EXPECT_EQ(made[0].anArgs[3], reinterpret_cast<intptr_t>(&hostObject));
  IHostExecution* context = m_composite->holder.GetObject();
  ASSERT_NE(context, nullptr);
  ASSERT_NE(context, Host());
  const uint64_t id = GetContextId(m_composite->holder);
  EXPECT_GE(id, 2u);
  // The holder gave the new context the composite's facade.
  const auto owners = Calls("Exec.SetOwnerFacade");
  ASSERT_FALSE(owners.empty());
  EXPECT_EQ(static_cast<uint64_t>(owners.back().anArgs[1]), id);

  // A control inside runs its code in the composite's context; one outside in the page's.
  EXPECT_EQ(m_inner->GetHostContext(), context);
  m_inner->GetHostContext()->RunEventCode(m_inner->GetElementObject(), m_inner->GetUniqueId(), 12, nullptr);
  m_page->GetHostContext()->RunEventCode(m_page->GetElementObject(), m_page->GetUniqueId(), 12, nullptr);
  const auto runs = Calls("Exec.RunEventCode");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(std::string(runs[0].szText), "context " + std::to_string(id));
  EXPECT_EQ(std::string(runs[1].szText), "context 1");

  // The reset and end-of-initialisation notices reach the composite's context.
  NotifyContextReset(m_composite->holder);
  NotifyContextInitialised(m_composite->holder);
  ASSERT_EQ(Calls("Exec.NotifyReset").size(), 1u);
  EXPECT_EQ(static_cast<uint64_t>(Calls("Exec.NotifyReset")[0].anArgs[0]), id);
  EXPECT_EQ(static_cast<uint64_t>(Calls("Exec.NotifyInitialised")[0].anArgs[0]), id);

  // Detached, the context goes with the holder's reference (the creation's was dropped).
  m_composite->holder.Detach(true, false);
  const auto gone = Calls("Exec.ContextGone");
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(static_cast<uint64_t>(gone[0].anArgs[0]), id);
  EXPECT_EQ(m_inner->GetHostContext(), nullptr);
}

// The composite's refresh with each allocation failing in turn (the composite's facade,
// made while the context is attached, among them): a context the host made goes with
// the holder, or with the failure, never stays alive unowned.
TEST_F(CodeContextTest, ACompositesContextIsLetGoWhereverAnAllocationFails) {
  testing::StandInHost().SetRecording(false);  // the record's own blocks stay
  for (int64_t n = 1; n < 1000; ++n) {
    test::AllocationSweep::Arm(n);
    try {
      (void)AttachComposite();
    } catch (const std::bad_alloc&) {
    }
    const bool failed = test::AllocationSweep::Failed();
    test::AllocationSweep::Disarm();
    m_composite->holder.Detach(true, false);
    EXPECT_EQ(Kit().LiveObjects(), m_liveAtStart) << "a context left alive when allocation " << n << " failed";
    if (!failed || HasFailure()) break;
  }
  testing::StandInHost().SetRecording(true);
}

TEST_F(CodeContextTest, NoContextIsMadeWithoutAnEnclosingObjectOrWhenTheHostMakesNone) {
  CHostObjectHolder empty;
  EXPECT_FALSE(AttachChildContext(m_composite->holder, empty, 0, nullptr, m_composite));
  EXPECT_TRUE(Calls("Exec.CreateChildContext").empty());
  m_exec.SetAnswer("CreateChildContext", 0);
  EXPECT_FALSE(AttachComposite());
  EXPECT_EQ(m_composite->holder.GetObject(), nullptr);
  // Notices and lookups without a context do nothing.
  NotifyContextReset(m_composite->holder);
  EXPECT_EQ(GetContextId(m_composite->holder), 0u);
  EXPECT_TRUE(Calls("Exec.NotifyReset").empty());
}

TEST_F(CodeContextTest, TheSettingStoreKeepsATextUnderItsKeyBeyondTheContextThatWroteIt) {
  const char16_t* key = u"00000000000000010000000000000002";
  ASSERT_TRUE(AttachComposite());
  ASSERT_TRUE(WriteSetting(m_composite->holder, key, u"1;0;0;2;1;0;1|été", 30));
  EXPECT_EQ(Kit().SettingLifetime("00000000000000010000000000000002"), 30);
  const auto written = Calls("Settings.Write");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].anArgs[1], 0);  // the four words are 0
  m_composite->holder.Detach(true, false);

  // The next request's context (a new one) reads it back, wide and as UTF-8.
  ASSERT_TRUE(AttachComposite());
  std::u16string text;
  std::string narrow;
  ASSERT_TRUE(ReadSetting(m_composite->holder, key, text, narrow));
  EXPECT_EQ(text, u"1;0;0;2;1;0;1|été");
  EXPECT_EQ(narrow, "1;0;0;2;1;0;1|\xC3\xA9t\xC3\xA9");
  EXPECT_FALSE(ReadSetting(m_composite->holder, u"autre", text, narrow));
  EXPECT_TRUE(text.empty() && narrow.empty());

  // The empty text with lifetime 0x80000000 forgets the key.
  ASSERT_TRUE(WriteSetting(m_composite->holder, key, u"", static_cast<int32_t>(0x80000000u)));
  EXPECT_FALSE(ReadSetting(m_composite->holder, key, text, narrow));
  // A store that refuses, or no context: false.
  Kit().SetSettingsAnswer("Write", 0);
  EXPECT_FALSE(WriteSetting(m_composite->holder, key, u"x", 30));
  CHostObjectHolder empty;
  EXPECT_FALSE(WriteSetting(empty, key, u"x", 30));
  EXPECT_FALSE(ReadSetting(empty, key, text, narrow));
}

}  // namespace
}  // namespace qz
