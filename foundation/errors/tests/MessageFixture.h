#pragma once
// Tests that touch the module's message callback: the process-state fixture, with
// the callback removed before and after each test.
#include "foundation/errors/MessageTexts.h"
#include "foundation/testing/TestAllocator.h"

namespace qz::test {

class MessageStateFixture : public ProcessStateFixture {
 protected:
  void SetUp() override {
    ProcessStateFixture::SetUp();
    SetHostMessageCallback(nullptr);
  }
  void TearDown() override {
    SetHostMessageCallback(nullptr);
    ProcessStateFixture::TearDown();
  }
};

}  // namespace qz::test
