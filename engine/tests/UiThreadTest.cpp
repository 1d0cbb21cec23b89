// The user-interface thread and qz240obj: loading only from the configured directory,
// the version check with its error lines, start, prepare, post and stop, and a holder
// that outlives a stop that did not wait long enough.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/UiThread.h"
#include "platform/TextCodec.h"
#include "engine/tests/EngineTestSupport.h"
#include "standins/qz240obj/QzObjTest.h"

namespace qz::test {
namespace {

std::string LibDir() { return QZ_LIB_DIR; }

bool HasLine(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

class UiThread : public EngineFixture {
 protected:
  void SetUp() override {
    m_previousDirectory = platform::GetModuleDirectory();
    platform::SetModuleDirectory(LibDir());
    ASSERT_TRUE(m_obj.IsLoaded());
    m_obj.Reset();
    EngineFixture::SetUp();
    m_web.SetAnswer(m_request, "GetServerFlag", 1);
  }
  void TearDown() override {
    m_obj.HoldWindows(false);  // a failed check may leave a window's making held
    EngineFixture::TearDown();
    platform::SetModuleDirectory(m_previousDirectory);
  }
  standin::QzObjClient m_obj{LibDir() + "/libqz240obj.so"};
  std::string m_previousDirectory;
};

TEST_F(UiThread, RefusedByTheRequestMakesNoHolder) {
  m_web.SetAnswer(m_request, "GetServerFlag", 0);
  CXError error;
  EXPECT_EQ(Manager().StartUiThread(0, false, &error), 2);
  EXPECT_EQ(Manager().GetUiThread(), nullptr);
  EXPECT_EQ(Manager().GetSecondInterface()->PostToUiThread(5, &error), 1);  // nothing sent
  EXPECT_TRUE(m_obj.Log().empty());
}

TEST_F(UiThread, StartPostAndStop) {
  CXError error;
  EXPECT_EQ(Manager().StartUiThread(0x1000, false, &error), 1);
  ASSERT_NE(Manager().GetUiThread(), nullptr);
  EXPECT_TRUE(Manager().GetUiThread()->WindowExists());
  EXPECT_EQ(Manager().StartUiThread(0x1000, false, &error), 1);  // already running
  EXPECT_EQ(Manager().PostToUiThread(77, &error), 1);
  EXPECT_TRUE(Manager().StopUiThread());
  const std::vector<std::string> expected = {
      "CheckVersion", "bExternalInitLibrary", "bInitVKConvFromVM null 2 1", "pQueryProxy 18", "SetHostMainObject",
      "CreateUiWindow flag=1", "Message 1025 param=77 onWindowThread=1", "Message close",
      "OnWindowThreadEnd window=1"};
  EXPECT_EQ(m_obj.Log(), expected);
  // A post after the stop starts a new thread.
  EXPECT_EQ(Manager().PostToUiThread(8, &error), 1);
  EXPECT_TRUE(HasLine(m_obj.Log(), "Message 1025 param=8 onWindowThread=1"));
}

TEST_F(UiThread, PrepareThenStopMakesNoWindow) {
  CXError error;
  EXPECT_EQ(Manager().StartUiThread(0, true, &error), 1);
  std::shared_ptr<CUiThread> holder = Manager().GetUiThread();
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(Manager().StopUiThread());
  EXPECT_EQ(holder->m_nState.load(), CUiThread::kCancelled);
  EXPECT_TRUE(holder->HasEnded());
  EXPECT_FALSE(HasLine(m_obj.Log(), "CreateUiWindow flag=0"));
  EXPECT_TRUE(HasLine(m_obj.Log(), "OnWindowThreadEnd window=0"));
}

TEST_F(UiThread, PrepareThenStartMakesTheWindow) {
  CXError error;
  EXPECT_EQ(Manager().StartUiThread(0, true, &error), 1);
  EXPECT_EQ(Manager().StartUiThread(0, false, &error), 1);
  EXPECT_TRUE(Manager().GetUiThread()->WindowExists());
  EXPECT_TRUE(HasLine(m_obj.Log(), "CreateUiWindow flag=0"));
}

TEST_F(UiThread, AThreadWithoutWindowHandsItsFailureToTheStarter) {
  m_obj.SetWindowFails(true);
  CXError error;
  EXPECT_EQ(Manager().StartUiThread(0, false, &error), 0);
  EXPECT_EQ(Manager().PostToUiThread(1, &error), 0);
}

// The window's making is held until the stop has given up waiting, so the stop cannot
// see the thread end however slow the machine; the holder then goes with the thread.
TEST_F(UiThread, TheHolderOutlivesAStopThatDidNotWaitLongEnough) {
  m_obj.HoldWindows(true);
  CXError error;
  EXPECT_EQ(Manager().StartUiThread(0, true, &error), 1);
  EXPECT_EQ(Manager().StartUiThread(0, true, &error), 1);  // goes on to make the window
  std::weak_ptr<CUiThread> holder = Manager().GetUiThread();
  ASSERT_TRUE(m_obj.WaitForLine("CreateUiWindow flag=0"));
  const int references = m_obj.References();  // the manager's and the holder's
  EXPECT_FALSE(Manager().StopUiThread());      // its wait ended before the thread
  EXPECT_EQ(Manager().GetUiThread(), nullptr);
  EXPECT_FALSE(holder.expired());  // the thread still holds it
  m_obj.HoldWindows(false);
  EXPECT_TRUE(m_obj.WaitForLine("OnWindowThreadEnd window=1"));
  // The thread let the holder go when it ended, and the holder its reference.
  EXPECT_TRUE(m_obj.WaitForReferences(references - 1));
  EXPECT_TRUE(holder.expired());
}

TEST_F(UiThread, TheLastDetachStopsTheThreadAndUnloadsQz240obj) {
  CXError error;
  ASSERT_EQ(Manager().StartUiThread(0, false, &error), 1);
  ResetModule();
  EXPECT_EQ(GetPageEngine(), nullptr);
  const std::vector<std::string> log = m_obj.Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "OnWindowThreadEnd window=1");
  EXPECT_EQ(log[log.size() - 2], "Release");
  EXPECT_EQ(log.back(), "ExternalTermLibrary");
  EXPECT_EQ(m_obj.LiveObjects(), 0);
}

// ---- loading qz240obj ---------------------------------------------------------------------

std::u16string Context(const CXError& error) { return error.GetContext(); }

TEST(ObjectServicesModule, AnotherVersionIsRefusedWithItsContextLines) {
  const std::string directory = LibDir() + "/qz240obj_v23";
  CObjectServicesModule module;
  CXError error;
  EXPECT_EQ(LoadObjectServicesModule(module, &error, directory), 0);
  EXPECT_EQ(error.GetId(), 310107);
  const std::u16string context = Context(error);
  const std::u16string file = platform::Utf8ToUtf16(directory + "/libqz240obj.so");
  for (const std::u16string& line :
       {std::u16string(u"Version incompatible"), std::u16string(u"DLL qui provoque le chargement : QZPage"),
        std::u16string(u"DLL a charger : qz240obj.dll"), u"DLL chargee : " + file,
        u"Chemin des DLL : " + platform::Utf8ToUtf16(directory)}) {
    EXPECT_NE(context.find(line), std::u16string::npos) << std::string(line.begin(), line.end());
  }
  EXPECT_NE(module.hModule, nullptr);  // stays loaded until the record is unloaded
  EXPECT_EQ(module.pfnQueryProxy, nullptr);
  module.Unload();
  EXPECT_EQ(module.hModule, nullptr);
}

TEST(ObjectServicesModule, AModuleWithoutCheckVersionIsAccepted) {
  CObjectServicesModule module;
  CXError error;
  EXPECT_EQ(LoadObjectServicesModule(module, &error, LibDir() + "/qz240obj_noversion/"), 1);
  EXPECT_NE(module.pfnQueryProxy, nullptr);
  EXPECT_EQ(platform::ModulePath(module.hModule), LibDir() + "/qz240obj_noversion/libqz240obj.so");  // one "/"
  module.Unload();
}

TEST(ObjectServicesModule, OnlyAFullPathInsideItsRoomIsLoaded) {
  struct Case {
    std::string directory;
    bool withDirectoryLine;
  };
  const Case cases[] = {
      {"", false},                              // no directory: no search by bare name
      {"relative/dir", true},                   // never a path of the current directory
      {"/" + std::string(300, 'd'), true},      // longer than the name's room
      {LibDir() + "/no-such-folder", true},     // no module there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory.substr(0, 40));
    CObjectServicesModule module;
    CXError error;
    EXPECT_EQ(LoadObjectServicesModule(module, &error, c.directory), 0);
    EXPECT_EQ(error.GetId(), 310107);
    EXPECT_EQ(module.hModule, nullptr);
    const std::u16string context = Context(error);
    EXPECT_NE(context.find(u"DLL a charger : qz240obj.dll"), std::u16string::npos);
    EXPECT_EQ(context.find(u"Chemin des DLL") != std::u16string::npos, c.withDirectoryLine);
  }
}

}  // namespace
}  // namespace qz::test
