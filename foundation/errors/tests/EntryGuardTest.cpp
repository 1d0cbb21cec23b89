// The one guard of the host entries: what each kind of thrown object becomes in the
// entry's answer and in its error object.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/tests/MessageFixture.h"
#include "foundation/testing/AllocationSweep.h"

namespace qz {
namespace {

class EntryGuard : public test::MessageStateFixture {};

[[noreturn]] void ThrowDamagedState() {
  CXError thrown;
  thrown.SetError(310011, int64_t(0));
  throw thrown;
}

TEST_F(EntryGuard, EachThrownKindBecomesTheFailureAnswerAndItsError) {
  struct Case {
    const char* what;
    std::function<int32_t()> body;
    int32_t answer;
    int32_t error;  // 0: the error object stays clear
  };
  const Case cases[] = {
      {"no failure", [] { return 7; }, 7, 0},
      {"module error", []() -> int32_t { ThrowDamagedState(); }, -1, 310011},
      {"property not implemented", []() -> int32_t { throw CXPropNomImplemente(); }, -1, kEntryErrorNotImplemented},
      {"memory", []() -> int32_t { throw std::bad_alloc(); }, -1, kEntryErrorOutOfMemory},
      {"anything else", []() -> int32_t { throw std::length_error("vector"); }, -1, kEntryErrorOutOfMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CXError error;
    EXPECT_EQ(GuardedEntry(-1, &error, c.body), c.answer);
    EXPECT_EQ(error.GetId(), c.error);
    EXPECT_EQ(error.IsCleared(), c.error == 0);
    // Without an error object only the answer says it.
    EXPECT_EQ(GuardedEntry(-1, c.body), c.answer);
    EXPECT_EQ(GuardedEntry(-1, nullptr, c.body), c.answer);
    CXError action;
    GuardedAction(&action, [&] { (void)c.body(); });
    EXPECT_EQ(action.GetId(), c.error);
  }
}

// An entry whose work threw the caller's own error object keeps it as it is.
TEST_F(EntryGuard, TheCallersOwnErrorObjectIsKept) {
  CXError error;
  EXPECT_EQ(GuardedEntry(0, &error,
                         [&]() -> int32_t {
                           error.SetError(310014, u"QZPage");
                           throw error;
                         }),
            0);
  EXPECT_EQ(error.GetId(), 310014);
}

// Recording the error needs memory too: when that fails, the entry still answers its
// failure and nothing escapes.
TEST_F(EntryGuard, RecordingTheErrorFailsQuietly) {
  test::RunAllocationSweep([](int64_t) {
    CXError error;
    EXPECT_EQ(GuardedEntry(0, &error, []() -> int32_t { ThrowDamagedState(); }), 0);
  });
}

}  // namespace
}  // namespace qz
