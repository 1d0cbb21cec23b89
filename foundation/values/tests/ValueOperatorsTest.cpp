// The operator hooks bound by bInitVKCalcFromVM from the stand-in runtime loaded by
// file name, and the comparisons and trace texts that go through the runtime.
#include "foundation/core/ModuleServices.h"
#include "foundation/values/ValueOperators.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "standins/host/StandInHost.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "platform/Module.h"

namespace qz {
namespace {

using testing::StandInHost;

class ValueOperatorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StandInHost().IsLoaded());
    StandInHost().Reset();
    m_allocatorScope.emplace(ModuleServices().foundation.hostAllocator, testing::StandInHostAllocator());
    UnbindOperatorHooks();
  }
  void TearDown() override {
    UnbindOperatorHooks();
    // Resetting an empty optional does nothing, so this also holds when SetUp stopped at its first
    // assertion.
    m_allocatorScope.reset();
  }
  // Being optional lets the scope open in SetUp, once the library is known to be loaded, and not
  // already when the fixture is constructed.
  std::optional<CScopedService<IHostAllocator*>> m_allocatorScope;
};

// The five rows fit one rule: the version must be at least 2 and the oldest accepted version at
// most 2. So 5 with 1 binds, while 3 with 3 does not.
TEST_F(ValueOperatorsTest, BindingFollowsTheVersionRules) {
  const struct {
    int version;
    int oldest;
    int answer;
  } cases[] = {{1, 1, 0}, {2, 3, 0}, {3, 3, 0}, {2, 2, 1}, {5, 1, 1}};
  for (const auto& c : cases) {
    // Without this, hooks bound by an earlier row could hide the fact that a refused call binds
    // nothing.
    UnbindOperatorHooks();
    EXPECT_EQ(bInitVKCalcFromVM(StandInHost().Handle(), c.version, c.oldest), c.answer)
        << c.version << "/" << c.oldest;
    EXPECT_EQ(BoundOperatorHook(OperatorHook::Equal) != nullptr, c.answer == 1);
  }
  // A null module answers 0 and leaves the hooks from the last row in place, which the loop below
  // relies on.
  EXPECT_EQ(bInitVKCalcFromVM(nullptr, 2, 2), 0);
  for (int32_t i = 0; i < kOperatorHookCount; ++i) {
    // The enumeration and the name table must keep the same order, since one index is used for
    // both.
    EXPECT_EQ(reinterpret_cast<void*>(BoundOperatorHook(OperatorHook(i))),
              platform::GetModuleSymbol(StandInHost().Handle(), kOperatorHookNames[i]))
        << kOperatorHookNames[i];
  }
}

TEST_F(ValueOperatorsTest, MissingLastHookAnswers0WithTheOthersBound) {
  platform::ModuleHandle partial = platform::LoadModule(std::string(QZ_LIB_DIR) + "/libqzhostops_nomod.so");
  ASSERT_NE(partial, nullptr);
  // Binding is not undone on failure: the hooks found before the missing one stay set, so an
  // answer of 0 does not mean that nothing is bound.
  EXPECT_EQ(bInitVKCalcFromVM(partial, 2, 2), 0);
  for (int32_t i = 0; i < kOperatorHookCount - 1; ++i) {
    EXPECT_NE(BoundOperatorHook(OperatorHook(i)), nullptr) << kOperatorHookNames[i];
  }
  EXPECT_EQ(BoundOperatorHook(OperatorHook::ModuloOp), nullptr);
  UnbindOperatorHooks();  // before the module goes
  platform::FreeModule(partial);
}

TEST_F(ValueOperatorsTest, EqualityAndOrderGoThroughTheHooks) {
  CValue five, seven, text, null;
  five.SetInt(5);
  seven.SetInt(7);
  RequireRefOk(text.SetText(u"abc"));
  // Holds the same number as five, so a comparison that overlooked the NULL bit would answer 1.
  null.SetInt(5);
  null.Data().m_wType |= kValueNullBit;
  int context = 0;

  EXPECT_EQ(CValue::IsEqual(five, seven, &context), kValueUnsupported);  // not bound yet
  ASSERT_EQ(bInitVKCalcFromVM(StandInHost().Handle(), 2, 2), 1);
  StandInHost().Reset();
  EXPECT_EQ(CValue::IsEqual(five, five, &context), 1);
  EXPECT_EQ(CValue::IsEqual(five, seven, &context), 0);
  EXPECT_EQ(CValue::IsGreater(seven, five, &context), 1);
  EXPECT_EQ(CValue::IsGreater(five, seven, &context), 0);
  EXPECT_EQ(CValue::IsLess(five, seven, &context), 1);
  EXPECT_EQ(CValue::IsEqual(text, text, &context), 1);
  const auto calls = StandInHost().CallsNamed("nEgaliteEx");
  // Three equality calls were made: five with five, five with seven, and text with text. Index 2
  // is therefore the text pair. The greater and less tests do not add to this name.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].anArgs[0], kTypeInt32);
  EXPECT_EQ(calls[0].anArgs[1], kTypeInt32);
  EXPECT_EQ(calls[0].anArgs[2], reinterpret_cast<intptr_t>(&context));
  EXPECT_EQ(calls[2].anArgs[0], kTypeWideText);

  // NULL operands answer 103 without calling the runtime.
  StandInHost().Reset();
  EXPECT_EQ(CValue::IsEqual(null, five, &context), kValueIsNull);
  EXPECT_EQ(CValue::IsGreater(five, null, &context), kValueIsNull);
  EXPECT_TRUE(StandInHost().CallsNamed("nEgaliteEx").empty());
  EXPECT_TRUE(StandInHost().CallsNamed("nSuperieurEx").empty());
}

TEST_F(ValueOperatorsTest, DebugTextThroughTheConversionHook) {
  // Conversion hooks have a binding call of their own, and binding the operators would not be
  // enough here.
  ASSERT_EQ(bInitVKConvFromVM(StandInHost().Handle(), 2, 1), 1);
  CValue five;
  five.SetInt(5);
  CRefString text;
  EXPECT_EQ(CValue::GetDebugText(text, five), 0);
  EXPECT_EQ(std::u16string(text.GetText()), u"5");
  EXPECT_EQ(five.GetTypeWord(), kTypeInt32);  // unchanged

  CValue owned;
  // A value that already holds a text gives back its characters unchanged.
  RequireRefOk(owned.SetText110(u"already text"));
  EXPECT_EQ(CValue::GetDebugText(text, owned), 0);
  EXPECT_EQ(std::u16string(text.GetText()), u"already text");
}

}  // namespace
}  // namespace qz
