#pragma once
// Tests that touch the module's message callback: the process-state fixture, with
// the callback removed before and after each test.
#include <optional>

#include "foundation/core/ModuleServices.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/testing/TestAllocator.h"

namespace qz::test {

class MessageStateFixture : public ProcessStateFixture {
 protected:
  void SetUp() override {
    ProcessStateFixture::SetUp();
    m_callbackScope.emplace(ModuleServices().foundation.hostMessageCallback, nullptr);
  }
  void TearDown() override {
    m_callbackScope.reset();
    ProcessStateFixture::TearDown();
  }
  // The callback of the test (null before it installs one).
  static std::atomic<HostMessageCallback>& Callback() { return ModuleServices().foundation.hostMessageCallback; }

 private:
  std::optional<CScopedService<HostMessageCallback>> m_callbackScope;
};

}  // namespace qz::test
