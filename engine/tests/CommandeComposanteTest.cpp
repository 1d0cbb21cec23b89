// The message door as the host drives it: libqz240page.so loaded by file name,
// CommandeComposante called through the address the loader answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/PageExports.h"
#include "foundation/errors/MessageTexts.h"
#include "platform/Module.h"

namespace qz {
namespace {

using CommandFn = PFN_CommandeComposante;

std::vector<int32_t> gCapacities;
std::u16string gHostText;

// The host's message callback: knows message 2677 only.
int32_t HostCallback(int32_t number, char16_t* buffer, int32_t capacity) {
  gCapacities.push_back(capacity);
  if (number != 2677) return 0;
  const int32_t length = static_cast<int32_t>(gHostText.size());
  std::copy_n(gHostText.data(), std::min(length, capacity), buffer);
  return length;
}

class MessageDoor : public ::testing::Test {
 protected:
  void SetUp() override {
    m_module = platform::LoadModule(std::string(QZ_LIB_DIR) + "/libqz240page.so");
    ASSERT_NE(m_module, nullptr);
    m_command = platform::GetModuleFunction<CommandFn>(m_module, "CommandeComposante");
    ASSERT_NE(m_command, nullptr);
    gCapacities.clear();
  }
  void TearDown() override {
    if (m_command) m_command(2, 0);
    platform::FreeModule(m_module);
  }
  int32_t CopyText(int32_t number, std::vector<char16_t>& buffer, int32_t capacity) {
    CMessageBlock block{0, number, buffer.data(), capacity, -7};
    const int answer = m_command(3, reinterpret_cast<intptr_t>(&block));
    EXPECT_EQ(block.nResult, answer);
    return answer;
  }

  platform::ModuleHandle m_module = nullptr;
  CommandFn m_command = nullptr;
};

TEST_F(MessageDoor, BuiltInTextsKindBitsAndUnknownCommands) {
  for (int command : {0, 1, 5, 6, -3, 4000}) EXPECT_EQ(m_command(command, 0), 0) << command;
  EXPECT_EQ(m_command(4, 2677), 0);
  EXPECT_EQ(m_command(4, 12345), -1);

  std::vector<char16_t> buffer(300, u'#');
  const int32_t length = CopyText(2677, buffer, 300);
  ASSERT_GT(length, 0);
  EXPECT_EQ(std::char_traits<char16_t>::length(buffer.data()), static_cast<size_t>(length));
  EXPECT_NE(std::u16string(buffer.data()).find(u"%1"), std::u16string::npos) << "the template itself";

  std::fill(buffer.begin(), buffer.end(), u'#');
  EXPECT_EQ(CopyText(2677, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], u'#');
  EXPECT_EQ(CopyText(12345, buffer, 300), 0);
}

TEST_F(MessageDoor, HostCallbackServesTheTextAndIsAskedAgainForALongerOne) {
  EXPECT_EQ(m_command(2, reinterpret_cast<intptr_t>(&HostCallback)), 1);
  gHostText = u"Version trop ancienne";
  std::vector<char16_t> buffer(64, u'#');
  EXPECT_EQ(CopyText(2677, buffer, 64), static_cast<int32_t>(gHostText.size()));
  EXPECT_EQ(std::u16string(buffer.data()), gHostText);
  EXPECT_EQ(m_command(4, 2677), 0) << "kind bits never ask the host";

  // A text longer than the caller's buffer: the host is asked again with the capacity
  // it answered, and the caller gets the text cut to its own capacity.
  gHostText = std::u16string(300, u'y');
  gCapacities.clear();
  std::fill(buffer.begin(), buffer.end(), u'#');
  EXPECT_EQ(CopyText(2677, buffer, 50), 49);
  EXPECT_EQ(gCapacities, (std::vector<int32_t>{50, 300}));
  EXPECT_EQ(std::u16string(buffer.data()), std::u16string(49, u'y'));
  EXPECT_EQ(buffer[50], u'#');

  // Numbers the host does not know come from the module's own table.
  EXPECT_GT(CopyText(2724, buffer, 64), 0);
}

}  // namespace
}  // namespace qz
