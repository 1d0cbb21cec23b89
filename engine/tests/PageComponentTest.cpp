// The component object: its constants, options, the call swap and its error object.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/host/PageComponent.h"
#include "engine/ThreadId.h"

namespace qz {
namespace {

// A component whose functions record the call they run in, and may fail.
class CRecordingComponent final : public CPageComponent {
 public:
  intptr_t Run(int32_t functionNumber) override {
    // The record is in place only while the function runs, because the swap puts the previous one
    // back on return, so its address is kept here for the test to compare afterwards.
    seen = GetCurrentCall();
    if (functionNumber == 13) throw std::runtime_error("fails");
    return functionNumber * 2;
  }
  void RunEx(int32_t functionNumber, intptr_t extra) override {
    seen = GetCurrentCall();
    // The error goes into the component's own error object, which is what decides the answer of
    // CallWithCallerEx.
    if (extra) SetError(*this, gModuleErrorSource, 310027, functionNumber);
  }
  CHostCallRecord* seen = nullptr;
};

TEST(PageComponent, ConstantsAndOptions) {
  auto* component = static_cast<CComponentObject*>(CreatePageComponent());
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->GetKind(), 8);
  EXPECT_EQ(component->GetVersion(), 2);
  EXPECT_EQ(component->GetModuleNumber(), 31);
  EXPECT_EQ(component->GetCreatingThread(), CurrentThreadId());
  EXPECT_EQ(component->GetCallingThread(), 0u);
  // Option 2 is refused with 0 and leaves the creating thread alone, while option 1 answers 1 and
  // replaces it with the given value, 99.
  EXPECT_EQ(component->SetOption(2, 99), 0);
  EXPECT_EQ(component->GetCreatingThread(), CurrentThreadId());
  EXPECT_EQ(component->SetOption(1, 99), 1);
  EXPECT_EQ(component->GetCreatingThread(), 99u);
  EXPECT_TRUE(component->GetError()->IsCleared());
  EXPECT_EQ(component->Destroy(), 0);
}

TEST(PageComponent, CallSwapPutsThePreviousRecordBack) {
  CRecordingComponent component;
  CHostCallRecord first{nullptr, 0, 4, 0};
  CHostCallRecord second{nullptr, 0, 13, 0};
  EXPECT_EQ(component.SwapCaller(&first), nullptr);
  EXPECT_EQ(component.SwapCaller(&second), &first);
  EXPECT_EQ(component.GetCallingThread(), CurrentThreadId());
  EXPECT_EQ(component.SwapCaller(&first), &second);

  // The third field is the function number: Run receives 21 and answers 21 * 2 = 42. `first` is
  // still installed from the swaps above, so it is the record that must come back.
  CHostCallRecord call{nullptr, 0, 21, 0};
  EXPECT_EQ(component.CallWithCaller(&call), 42);
  EXPECT_EQ(component.seen, &call);
  EXPECT_EQ(component.GetCurrentCall(), &first);
  // `second` carries 13, the number on which Run throws.
  EXPECT_THROW(component.CallWithCaller(&second), std::runtime_error);
  EXPECT_EQ(component.GetCurrentCall(), &first);  // also when the function throws
}

TEST(PageComponent, CallWithCallerExAnswersWhetherTheErrorStayedCleared) {
  CRecordingComponent component;
  CHostCallRecord clean{nullptr, 0, 5, 0};
  // The fourth field arrives in RunEx as `extra`. Here 1 sets error 310027, so the call answers 0,
  // while `clean` passes 0 and gets 1.
  CHostCallRecord failing{nullptr, 0, 5, 1};
  EXPECT_EQ(component.CallWithCallerEx(&clean), 1);
  EXPECT_EQ(component.CallWithCallerEx(&failing), 0);
  EXPECT_EQ(component.GetError()->GetId(), 310027);
  EXPECT_EQ(component.GetCurrentCall(), nullptr);
  CXError other;
  other.SetError(gModuleErrorSource, 310044, u"X", u"Y");
  TakeError(component, &other);
  EXPECT_EQ(component.GetError()->GetId(), 310044);
  // A null source clears the component's error instead of leaving 310044 in place.
  TakeError(component, nullptr);
  EXPECT_TRUE(component.GetError()->IsCleared());
}

}  // namespace
}  // namespace qz
