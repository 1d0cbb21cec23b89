/*
 * Checks how the text of a message number is found and copied out: lookup in the built-in table,
 * unpacking into a bounded buffer, a host callback that is asked before the table, and the
 * numbered commands. RecordingCallback plays the host and takes its answers from the global gHost,
 * which SetUp resets. It has an effect once UseHost or command 2 has put it in the module's
 * callback slot. Commands take their argument as an integer, which for command 3 is the address of
 * a block that also receives the result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/errors/MessageTable.h"
#include "foundation/errors/MessageTexts.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"
#include "foundation/errors/tests/MessageFixture.h"

namespace qz {
namespace {

// A recording host callback: it knows one message number with a text of a chosen
// length and can answer more on a second call than it announced on the first.
struct HostCallbackState {
  // The built-in table has no message 9999, so a text found under this number can only come from
  // the host.
  int32_t number = 9999;
  std::u16string text;
  int32_t secondAnswer = -1;  // when set: the answer of every call after the first
  // One entry per call, in order. Its size also tells the callback whether this is the first call.
  std::vector<int32_t> capacities;
};
// Global because the callback signature has no argument through which a test could pass its own
// state.
HostCallbackState gHost;

// Answers 0 for a number it does not know. Otherwise it copies what fits and returns the full
// length, which tells the caller that the text was cut: 300 characters offered 256 places copy 256
// and return 300.
int32_t RecordingCallback(int32_t number, char16_t* buffer, int32_t capacity) {
  gHost.capacities.push_back(capacity);
  if (number != gHost.number) return 0;
  const int32_t length = static_cast<int32_t>(gHost.text.size());
  const int32_t copied = std::min(length, capacity);
  std::copy_n(gHost.text.data(), copied, buffer);
  // A text that fills the buffer gets no final zero, so the caller has to go by the returned
  // length.
  if (copied < capacity) buffer[copied] = 0;
  // The current call is already recorded, so a size above 1 means the second call or a later one.
  if (gHost.capacities.size() > 1 && gHost.secondAnswer >= 0) return gHost.secondAnswer;
  return length;
}

class MessageTexts : public test::MessageStateFixture {
 protected:
  void SetUp() override {
    MessageStateFixture::SetUp();
    // gHost outlives each test; without the reset, recorded capacities and a second answer would
    // leak into the next one.
    gHost = HostCallbackState();
  }
  void UseHost(std::u16string text) {
    gHost.text = std::move(text);
    Callback().store(&RecordingCallback);
  }
};

TEST_F(MessageTexts, LookupFindsMessagesAndTheStopMarkerButNotTheStartMarker) {
  CMessageRecord record;
  record.nNumber = 2677;
  ASSERT_EQ(LookupMessage(&record), 1);
  EXPECT_EQ(record.nEncoding, kMessageUtf16);
  EXPECT_EQ(record.nKindBits, 0);  // the table's kind bits of message 2677
  record = CMessageRecord();
  record.nNumber = 0x0101;
  EXPECT_EQ(LookupMessage(&record), 0);
  // -1 stands for "nothing found", since 0 is a real answer, as for message 2677 above.
  EXPECT_EQ(record.nKindBits, -1);
  record.nNumber = 0xFFFF;
  EXPECT_EQ(LookupMessage(&record), 1);
  // 70000 and -5 lie outside the 16-bit range, where truncation would turn them into 4464 and
  // 65531; they too must find nothing.
  for (int32_t missing : {0, 1, 2670, 70000, -5}) {
    record.nNumber = missing;
    EXPECT_EQ(LookupMessage(&record), 0) << missing;
  }
}

TEST_F(MessageTexts, UnpackCutsToTheCapacity) {
  CMessageRecord record;
  record.nNumber = 2677;
  ASSERT_EQ(LookupMessage(&record), 1);
  // The packed length is in bytes, two for each UTF-16 unit, so half of it is the length in
  // characters.
  const int32_t full = record.nPackedLength / 2;
  ASSERT_GT(full, 10);
  std::vector<char16_t> buffer(full + 8, u'#');

  // The capacity goes in as the room including the terminator and comes back as the full text
  // length without it, even when the text was cut. A capacity of 5 thus gives 4 characters and a
  // zero, but still reports the full length.
  int32_t capacity = full + 1;  // exactly fits
  EXPECT_EQ(UnpackMessageInto(buffer.data(), &capacity, record), kUnpackDone);
  EXPECT_EQ(capacity, full);
  EXPECT_EQ(buffer[full], 0);

  std::fill(buffer.begin(), buffer.end(), u'#');
  capacity = 5;
  EXPECT_EQ(UnpackMessageInto(buffer.data(), &capacity, record), kUnpackTruncated);
  EXPECT_EQ(capacity, full);
  EXPECT_EQ(std::char_traits<char16_t>::length(buffer.data()), 4u);
  // The first place past the capacity of 5 still holds its mark.
  EXPECT_EQ(buffer[5], u'#');

  // Room for the terminator alone: the result is an empty text, reported as truncated.
  capacity = 1;
  EXPECT_EQ(UnpackMessageInto(buffer.data(), &capacity, record), kUnpackTruncated);
  EXPECT_EQ(buffer[0], 0);

  // An unknown encoding gives -1 instead of a length, so it cannot be taken for an empty text.
  record.nEncoding = 7;
  capacity = 10;
  EXPECT_EQ(UnpackMessageInto(buffer.data(), &capacity, record), kUnpackBadData);
  EXPECT_EQ(capacity, -1);
  EXPECT_EQ(UnpackMessageText(record), nullptr);
}

TEST_F(MessageTexts, HostCallbackComesFirst) {
  UseHost(u"Texte de l'hôte");
  std::u16string text;
  ASSERT_TRUE(GetMessageText(gModuleErrorSource, 9999, text));
  EXPECT_EQ(text, u"Texte de l'hôte");
  // A number the host does not know falls back on the built-in table.
  ASSERT_TRUE(GetMessageText(gModuleErrorSource, 2724, text));
  EXPECT_FALSE(text.empty());
  // Kind bits come from the built-in table only.
  EXPECT_EQ(RunMessageCommand(4, 9999), -1);
  EXPECT_EQ(RunMessageCommand(4, 2724), 0);
  // No callback, unknown number.
  Callback().store(nullptr);
  EXPECT_FALSE(GetMessageText(gModuleErrorSource, 9999, text));
}

TEST_F(MessageTexts, LongerHostAnswerIsFetchedAgainWithThatCapacity) {
  UseHost(std::u16string(300, u'x'));
  COwnedString owned;
  ASSERT_TRUE(GetHostMessageTextOwned(9999, owned));
  EXPECT_EQ(owned.Length(), 300);
  // The first call offers 256 places. The answer 300 is larger, so the host is called once more
  // with room for exactly 300, and this host then writes no terminator.
  EXPECT_EQ(gHost.capacities, (std::vector<int32_t>{256, 300}));

  // A host that asks for more again on the second call is not followed past the
  // capacity it was given.
  gHost.capacities.clear();
  // With the record cleared, the next call counts as a first one again: it answers 300, the one
  // after it 5000, and the text still ends at 300.
  gHost.secondAnswer = 5000;
  CRefString ref;
  ASSERT_TRUE(GetHostMessageText(9999, ref));
  EXPECT_EQ(ref.GetLength(), 300);
  EXPECT_EQ(gHost.capacities, (std::vector<int32_t>{256, 300}));
}

TEST_F(MessageTexts, FormattedMessage) {
  COwnedString out;
  ASSERT_TRUE(FormatMessageTextOwned(gModuleErrorSource, 2677, out, u"QZPage"));
  EXPECT_NE(std::u16string(out.GetText()).find(u"QZPage"), std::u16string::npos);
  // An unknown number also empties the output that the previous call had filled.
  EXPECT_FALSE(FormatMessageTextOwned(gModuleErrorSource, 12345, out));
  EXPECT_TRUE(out.IsEmpty());
}

// CommandeComposante 3 on the module's state (the loaded library is driven in
// engine/tests).
struct BlockCase {
  // Room in characters, terminator included.
  int32_t capacity;
  bool host;
};

TEST_F(MessageTexts, CopyIntoTheCallersBlockNeverWritesPastItsCapacity) {
  std::u16string builtin;
  ASSERT_TRUE(GetMessageText(gModuleErrorSource, 2677, builtin));
  const int32_t builtinLength = static_cast<int32_t>(builtin.size());
  const std::u16string hostText(40, u'h');

  // A capacity of 1 holds the terminator only and 6 cuts the text to 5 characters. For the host's
  // 40 characters, 41 fits exactly while 40 loses the last one and answers 39.
  for (const BlockCase& c : {BlockCase{1, false}, BlockCase{6, false}, BlockCase{builtinLength + 1, false},
                             BlockCase{1, true}, BlockCase{6, true}, BlockCase{41, true}, BlockCase{40, true}}) {
    Callback().store(nullptr);
    if (c.host) {
      gHost = HostCallbackState();
      // The host takes over a number the table also has, so the copied text shows which source was
      // used.
      gHost.number = 2677;
      UseHost(hostText);
    }
    const int32_t length = c.host ? 40 : builtinLength;
    std::vector<char16_t> buffer(c.capacity + 4, u'#');
    // The result starts at -7, which no case expects, so a matching result proves that the command
    // wrote it.
    CMessageBlock block{0, 2677, buffer.data(), c.capacity, -7};
    const int32_t answer = RunMessageCommand(3, reinterpret_cast<intptr_t>(&block));
    const int32_t expected = length < c.capacity ? length : c.capacity - 1;
    EXPECT_EQ(answer, expected) << c.capacity << " host " << c.host;
    EXPECT_EQ(block.nResult, answer);
    EXPECT_EQ(buffer[expected], 0);
    for (int32_t i = c.capacity; i < c.capacity + 4; ++i) EXPECT_EQ(buffer[i], u'#') << "written past the block";
    const std::u16string& source = c.host ? hostText : builtin;
    EXPECT_EQ(std::u16string(buffer.data()), source.substr(0, expected));
  }
}

TEST_F(MessageTexts, BlockCommandEdgeCases) {
  char16_t buffer[8] = {u'#'};
  CMessageBlock unknown{0, 12345, buffer, 8, -7};
  EXPECT_EQ(RunMessageCommand(3, reinterpret_cast<intptr_t>(&unknown)), 0);
  EXPECT_EQ(unknown.nResult, 0);
  // With a capacity of 0 not even the terminator may be written.
  CMessageBlock noRoom{0, 2677, buffer, 0, -7};
  EXPECT_EQ(RunMessageCommand(3, reinterpret_cast<intptr_t>(&noRoom)), 0);
  EXPECT_EQ(RunMessageCommand(3, 0), 0);
  for (int32_t command : {0, 1, 5, -1, 1000}) EXPECT_EQ(RunMessageCommand(command, 0), 0) << command;
  // Command 2 installs the callback whose address it is given, and 0 removes it; both answer 1.
  EXPECT_EQ(RunMessageCommand(2, reinterpret_cast<intptr_t>(&RecordingCallback)), 1);
  EXPECT_EQ(GetHostMessageCallback(), &RecordingCallback);
  EXPECT_EQ(RunMessageCommand(2, 0), 1);
  EXPECT_EQ(GetHostMessageCallback(), nullptr);
}

}  // namespace
}  // namespace qz
