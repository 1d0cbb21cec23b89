// The module's door as the host sees it: libqz240page.so loaded by file name, driven
// through its exports, attached with the recording stand-in host.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/host/HostInterfaces.h"
#include "engine/ModuleFrame.h"
#include "engine/host/PageComponent.h"
#include "engine/host/PageEngineProxy.h"
#include "engine/PageExports.h"
#include "foundation/serial/CodecSettings.h"
#include "functions/ComponentDescriptor.h"
#include "platform/Module.h"
#include "platform/tests/ScopedSetting.h"
#include "standins/host/StandInHost.h"

namespace qz {
namespace {

using platform::GetModuleFunction;

// The sub-codes in the order the host is asked for them, which is not sorted: 15 comes before 14.
// The two lists differ only by 7, which is left out when the attach block brings a main object of
// its own.
const std::vector<intptr_t> kSubCodesLevel8 = {9, 10, 12, 13, 15, 14, 17, 7, 1, 5, 2, 3, 4, 8};
const std::vector<intptr_t> kSubCodesWithMainObject = {9, 10, 12, 13, 15, 14, 17, 1, 5, 2, 3, 4, 8};

class LoadedModule : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Host().IsLoaded());
    m_module = platform::LoadModule(std::string(QZ_LIB_DIR) + "/libqz240page.so");
    ASSERT_NE(m_module, nullptr);
    m_execution = GetModuleFunction<PFN_Execution>(m_module, "Execution");
    m_info = GetModuleFunction<PFN_InfoComposante>(m_module, "InfoComposante");
    m_queryProxy = GetModuleFunction<PFN_pQueryProxy>(m_module, "pQueryProxy");
    m_declareProxy = GetModuleFunction<PFN_DeclareProxy>(m_module, "DeclareProxy");
    m_checkVersion = GetModuleFunction<PFN_CheckVersion>(m_module, "CheckVersion");
    m_initLibrary = GetModuleFunction<PFN_bExternalInitLibrary>(m_module, "bExternalInitLibrary");
    m_termLibrary = GetModuleFunction<PFN_ExternalTermLibrary>(m_module, "ExternalTermLibrary");
    // A missing export stops the test here, before a null function pointer could be called.
    ASSERT_TRUE(m_execution && m_info && m_queryProxy && m_declareProxy && m_checkVersion && m_initLibrary &&
                m_termLibrary);
    Host().Reset();
  }
  void TearDown() override {
    // Detach until no frame is left, so the next test starts detached even when the
    // module stays mapped.
    if (m_execution) {
      // A detach without an attach does nothing and answers 1, so extra rounds do no harm. Eight
      // is well above the two attaches that a test here holds open at most. The pointer is null
      // when SetUp stopped early.
      for (int i = 0; i < 8; ++i) m_execution(kCommandDetach, nullptr);
    }
    platform::FreeModule(m_module);
    Host().Reset();
  }

  static standin::HostStubClient& Host() { return testing::StandInHost(); }

  // Builds the block that the attach command reads: the level is word 0 and the main object word
  // 4. A null hostModule attaches without a host. The block lives only for the duration of the
  // call.
  int Attach(uint32_t level, void* mainObject = nullptr, void* hostModule = Host().Handle()) {
    CAttachBlock block{level, hostModule, 5, 6, mainObject};
    return m_execution(kCommandAttach, &block);
  }
  int Detach() { return m_execution(kCommandDetach, nullptr); }
  // Execution 5238 answers 1 only with a frame and a page-engine manager.
  bool HasManager() { return m_execution(kCommandMemoryReport, Host().GetMemoryVisitor()) == 1; }

  platform::ModuleHandle m_module = nullptr;
  PFN_Execution m_execution = nullptr;
  PFN_InfoComposante m_info = nullptr;
  PFN_pQueryProxy m_queryProxy = nullptr;
  PFN_DeclareProxy m_declareProxy = nullptr;
  PFN_CheckVersion m_checkVersion = nullptr;
  PFN_bExternalInitLibrary m_initLibrary = nullptr;
  PFN_ExternalTermLibrary m_termLibrary = nullptr;
};

TEST_F(LoadedModule, FirstAttachAsksTheHostInOrder) {
  // Only the address is used, to have a main object that is not null.
  int mainObject = 0;
  struct Case {
    uint32_t level;
    void* mainObject;
    const std::vector<intptr_t>* subCodes;
  } cases[] = {
      {8, &mainObject, &kSubCodesLevel8},  // below 12 word 4 is not read: sub-code 7 asked
      {12, &mainObject, &kSubCodesWithMainObject},
      {12, nullptr, &kSubCodesLevel8},
  };
  // Level 8 with a main object and level 12 without one both lead to sub-code 7 being asked. Only
  // level 12 with a main object leaves it out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Clears the record, so the sequence compared below comes from this attach alone.
    Host().Reset();
    ASSERT_EQ(Attach(c.level, c.mainObject), 1);
    EXPECT_EQ(Host().ServiceSubCodes(), *c.subCodes);
    EXPECT_TRUE(HasManager());
    EXPECT_EQ(Detach(), 1);
    EXPECT_FALSE(HasManager());
  }
}

TEST_F(LoadedModule, LaterAttachesCountOnlyAndTheLastDetachReleasesTheManager) {
  ASSERT_EQ(Attach(8), 1);
  // The record is emptied between the two attaches, so any call found afterwards would come from
  // the second.
  Host().Reset();
  ASSERT_EQ(Attach(8), 1);
  EXPECT_TRUE(Host().Calls().empty());  // the host is not asked again
  // Two attaches are open, so this detach leaves one and the manager stays. The next one leaves
  // none, and the manager goes with the frame.
  EXPECT_EQ(Detach(), 1);
  EXPECT_TRUE(HasManager());
  EXPECT_EQ(Detach(), 1);
  EXPECT_FALSE(HasManager());
  EXPECT_EQ(m_execution(kCommandMemoryReport, Host().GetMemoryVisitor()), 0);  // no frame
  EXPECT_EQ(Detach(), 1);  // detach without attach: nothing to do
}

TEST_F(LoadedModule, AttachWithoutHostModuleMakesOnlyTheManager) {
  ASSERT_EQ(Attach(8, nullptr, nullptr), 1);
  EXPECT_TRUE(Host().Calls().empty());
  EXPECT_TRUE(HasManager());
}

TEST_F(LoadedModule, AttachAfterAFailedFirstAttachRunsTheFirstAttachAgain) {
  platform::ModuleHandle bare = platform::LoadModule(std::string(QZ_LIB_DIR) + "/libqzhostbare.so");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(Attach(8, nullptr, bare), 0);
  EXPECT_FALSE(HasManager());
  EXPECT_TRUE(Host().Calls().empty());

  ASSERT_EQ(Attach(8), 1);
  // The full sequence shows that this was handled as a first attach and not merely counted on top
  // of the failed one.
  EXPECT_EQ(Host().ServiceSubCodes(), kSubCodesLevel8);
  EXPECT_TRUE(HasManager());
  // The failed attach was not counted: one detach ends it all.
  EXPECT_EQ(Detach(), 1);
  EXPECT_FALSE(HasManager());

  // A failed first attach followed by a detach: the frame goes, the next attach is a
  // first attach again.
  EXPECT_EQ(Attach(8, nullptr, bare), 0);
  EXPECT_EQ(Detach(), 1);
  Host().Reset();
  // Any address that is not null will do as main object. At level 12 it is read, so 7 is missing
  // from the sequence.
  ASSERT_EQ(Attach(12, &bare), 1);
  EXPECT_EQ(Host().ServiceSubCodes(), kSubCodesWithMainObject);
  platform::FreeModule(bare);
}

TEST_F(LoadedModule, LastTerminationTearsDownAFramePresent) {
  int first = 1;
  int second = 2;
  // Initialisations are counted, so it takes two terminations to end them. The second tears the
  // frame down although the attach was never matched by a detach.
  EXPECT_EQ(m_initLibrary(&first), 1);
  EXPECT_EQ(m_initLibrary(&second), 1);
  ASSERT_EQ(Attach(8), 1);
  m_termLibrary();
  EXPECT_TRUE(HasManager());  // the first termination does nothing
  m_termLibrary();
  EXPECT_FALSE(HasManager());
  EXPECT_EQ(m_execution(kCommandMemoryReport, Host().GetMemoryVisitor()), 0);
  // The next attach starts afresh.
  Host().Reset();
  ASSERT_EQ(Attach(8), 1);
  EXPECT_EQ(Host().ServiceSubCodes(), kSubCodesLevel8);
}

// The first attach reads the default scrambler key from the file the host's
// configuration names, and fails when that file is missing or others may read it.
TEST_F(LoadedModule, FirstAttachTakesTheKeyFileOnlyWhenItIsPrivate) {
  // mkdtemp writes the name it chose over the X characters, so this must be a writable array and
  // not a pointer to a literal.
  char folder[] = "/tmp/qz-key-file-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/key";
  // The stream is a temporary and closes at the end of the statement, so the whole key is in the
  // file before the first attach reads it.
  std::ofstream(path) << "La clé de trente-neuf caractères à lire\n";
  const char* variable = CCodecSettings::kKeyFileVariable;
  // Set before any attach of this test, since the module takes the file's name from the
  // environment at its first attach.
  ASSERT_EQ(::setenv(variable, path.c_str(), 1), 0);
  const struct {
    mode_t mode;
    int attached;
  } cases[] = {{0600, 1}, {0644, 0}, {0640, 0}};
  // Only the owner may have access: 0600 is taken, and read access for the group alone (0640) is
  // enough for a refusal. The trace prints the mode in decimal, so 0600 shows as 384.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The mode is set explicitly, so the umask the tests run under plays no part.
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(Attach(8), c.attached);
    EXPECT_EQ(HasManager(), c.attached == 1);
    // Needed after a refused attach as well: it removes the frame left behind, so the next case is
    // a first attach again and rereads the file.
    EXPECT_EQ(Detach(), 1);
  }
  std::remove(path.c_str());
  EXPECT_EQ(Attach(8), 0);  // missing
  EXPECT_EQ(Detach(), 1);
  ::unsetenv(variable);
  ::rmdir(folder);
  EXPECT_EQ(Attach(8), 1);  // no key file configured: no key, and the attach goes on
}

// Every setting the module reads is read at its first attach: a malformed one fails the
// attach, with a message on the error output that names the setting and what it
// accepts, and an attach with the setting mended or taken away goes on.
TEST_F(LoadedModule, FirstAttachRefusesAMalformedSettingAndNamesIt) {
  // Kept in a variable because the QZ_MODULE_DIR case stores a pointer to its characters, which
  // must stay valid while the cases run.
  const std::string lib = QZ_LIB_DIR;
  struct CCase {
    const char* setting;
    std::vector<std::string> refused;
    const char* good;  // taken (the default where there is one: later tests see no change)
    const char* message;
  };
  // Badly written numbers shared with other tests. They are refused for each numeric setting,
  // whatever its range.
  const std::vector<std::string> loose(std::begin(platform::test::kLooseNumbers),
                                       std::end(platform::test::kLooseNumbers));
  // Takes the list by value, so each case adds the shared numbers to its own copy.
  const auto with = [&](std::vector<std::string> values) {
    values.insert(values.end(), loose.begin(), loose.end());
    return values;
  };
  // The numbers listed lie just outside each range: 4294967296 is one above the largest 32-bit
  // value, 2147483648 one above the largest signed one. 0 is refused where the range starts at 1,
  // but is missing from the QZ_DATA_URL_MAX_BYTES case because it is allowed there.
  const CCase cases[] = {
      {"QZ_STATE_PLAIN_MAX_BYTES", with({"0", "4294967296"}), "67108864",
       "QZ_STATE_PLAIN_MAX_BYTES must be a whole number from 1 to 4294967295 (bytes)"},
      {"QZ_DATA_URL_MAX_BYTES", with({"4294967296"}), "1048576",
       "QZ_DATA_URL_MAX_BYTES must be a whole number from 0 to 4294967295 (bytes)"},
      {"QZ_ROUTE_ADDRESS_MAX", with({"0", "2147483648"}), "2048",
       "QZ_ROUTE_ADDRESS_MAX must be a whole number from 1 to 2147483647 (bytes)"},
      {"QZ_MODULE_DIR", {"lib", "./lib"}, lib.c_str(), "QZ_MODULE_DIR must be an absolute directory"},
      {"QZ_SCRAMBLER_KEY_FILE",
       {"/nonexistent/qz-key"},
       nullptr,
       "QZ_SCRAMBLER_KEY_FILE names a file that cannot be opened"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.setting);
    // Starts with the setting absent and lasts for one case, so only one setting is malformed at a
    // time. The attach after the loop relies on each being put back.
    platform::test::CScopedSetting setting(c.setting, nullptr);
    for (const std::string& value : c.refused) {
      SCOPED_TRACE(value);
      setting.Set(value.c_str());
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(Attach(8), 0);
      const std::string said = ::testing::internal::GetCapturedStderr();
      // Looks for the message within the output instead of comparing the whole, so other output
      // does not matter. The module's name has to come directly before it.
      EXPECT_NE(said.find(std::string("libqz240page: ") + c.message), std::string::npos) << said;
      EXPECT_FALSE(HasManager());
      // The refused attach has to be detached too. Otherwise its frame would still be there when
      // the next value is tried.
      EXPECT_EQ(Detach(), 1);
    }
    // For the key file the good value is null, which removes the setting, so the attach goes on
    // without a key.
    setting.Set(c.good);
    EXPECT_EQ(Attach(8), 1);
    EXPECT_TRUE(HasManager());
    EXPECT_EQ(Detach(), 1);
  }
  EXPECT_EQ(Attach(8), 1);  // none set
  EXPECT_EQ(Detach(), 1);
}

TEST_F(LoadedModule, RuntimeTypesResolveInOrderWhenTheRuntimeLevelAsks) {
  const std::vector<std::string> kTypes = {"+:010:13:COM:géoPosition", "+:010:19:COM:Adresse",
                                           "+:070:11:MODEL:Marqueur"};
  // Its address serves as a token: each ResolveType call must carry it as its first argument,
  // which the lambda checks while it gathers the type texts.
  int hostBlock = 0;
  const auto resolved = [&] {
    std::vector<std::string> texts;
    for (const HostStubCall& call : Host().CallsNamed("ResolveType")) {
      EXPECT_EQ(call.anArgs[0], reinterpret_cast<intptr_t>(&hostBlock));
      texts.emplace_back(call.szText);
    }
    return texts;
  };
  // Before any attach no runtime is bound: nothing to resolve.
  EXPECT_EQ(m_execution(kCommandRuntimeTypes, &hostBlock), 1);
  ASSERT_EQ(Attach(8), 1);

  Host().Reset();
  // At runtime level 1 no type is asked for, and the command still answers 1.
  Host().SetLevel(1);
  EXPECT_EQ(m_execution(kCommandRuntimeTypes, &hostBlock), 1);
  EXPECT_TRUE(resolved().empty());

  // Reset also undoes the level set above, so the same command now resolves all three types in
  // order.
  Host().Reset();
  EXPECT_EQ(m_execution(kCommandRuntimeTypes, &hostBlock), 1);
  EXPECT_EQ(resolved(), kTypes);

  Host().Reset();
  // Resolution stops at the first failure: the second type fails, the third is never asked for,
  // and the answer becomes 2.
  Host().FailType("+:010:19:COM:Adresse");
  EXPECT_EQ(m_execution(kCommandRuntimeTypes, &hostBlock), 2);
  EXPECT_EQ(resolved(), std::vector<std::string>(kTypes.begin(), kTypes.begin() + 2));

  // The runtime stays bound after the last detach, but without a frame: 2.
  ASSERT_EQ(Detach(), 1);
  Host().Reset();
  EXPECT_EQ(m_execution(kCommandRuntimeTypes, &hostBlock), 2);
  EXPECT_TRUE(resolved().empty());
}

TEST_F(LoadedModule, ProtocolCommandsAnswerAsSpecified) {
  EXPECT_EQ(m_execution(kCommand4879, nullptr), 1);  // without a frame too
  ASSERT_EQ(Attach(8), 1);
  // Drops what the attach recorded, so that the check for an empty record further down covers the
  // commands alone.
  Host().Reset();
  // A known command answers 1 here unless its block is unusable, as with the null visitor, and an
  // unknown number answers 0. The largest unsigned value is among the unknown ones.
  struct Case {
    unsigned int command;
    void* block;
    int answer;
  } cases[] = {
      {kCommandMemoryReport, nullptr, 0},  // null visitor
      {kCommandMemoryReport, Host().GetMemoryVisitor(), 1},
      {kCommand4879, nullptr, 1},
      {kCommand5684, nullptr, 1},
      {kCommand5864, nullptr, 1},
      {kCommandStringService, reinterpret_cast<void*>(Host().GetObject(kHostStringService)), 1},
      {0, nullptr, 0},
      {3053, nullptr, 0},
      {0xFFFFFFFFu, nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(m_execution(c.command, c.block), c.answer) << c.command;
  EXPECT_TRUE(Host().Calls().empty());  // no page yet: the memory report is empty
  EXPECT_EQ(m_execution(kCommandAttach, nullptr), 0);  // no block: refused, nothing changes
  EXPECT_TRUE(HasManager());
}

TEST_F(LoadedModule, InfoComposanteAnswersTheDescriptor) {
  const struct {
    unsigned int code;
    intptr_t answer;
  } values[] = {{0, 16},   {1, 31},  {2, 1},  {3, 0},     {6, 134}, {7, 0},  {12, 0}, {14, 488}, {15, 0},
                {16, 0},   {18, 2},  {20, 8}, {22, 362},  {24, 137}, {26, 134}, {29, 31814}, {30, 0},
                {31, 0},   {32, 2},  {34, 0}, {1000, 0}};
  for (const auto& v : values) {
    EXPECT_EQ(m_info(v.code, 0), v.answer) << v.code;
    EXPECT_EQ(m_info(v.code, 77), v.answer) << v.code;  // the index matters only to 4 and 27
  }

  // Code 33 answers the address of the descriptor as an integer. The descriptor begins with its
  // own size in 32 bits, which must match the structure the tests are built with.
  const auto* descriptor = reinterpret_cast<const CComponentDescriptor*>(m_info(33, 0));
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(descriptor), sizeof(CComponentDescriptor));
  // The same two values are answered directly by codes 1 and 0 in the table above, so both places
  // have to change together.
  EXPECT_EQ(descriptor->nModuleNumber, 31u);
  EXPECT_EQ(descriptor->nValue116, 16u);
  // These codes must answer the very pointers stored in the descriptor, not copies of the tables.
  const struct {
    unsigned int code;
    const void* field;
  } tables[] = {{5, descriptor->pCapabilityMatrix},  {13, descriptor->pConstants},
                {17, descriptor->ppDeclaredTypes},   {19, descriptor->ppTypeNames},
                {21, descriptor->pFunctions},        {23, descriptor->pProperties},
                {25, descriptor->ppControlTypeLists}, {28, descriptor->pDescriptionBlock}};
  for (const auto& t : tables) {
    EXPECT_NE(t.field, nullptr) << t.code;
    EXPECT_EQ(m_info(t.code, 0), reinterpret_cast<intptr_t>(t.field)) << t.code;
  }

  // For these two codes the index counts. 0 to 2 give a text that is empty but not null, while 3
  // and -1 are out of range and give 0.
  for (unsigned int code : {4u, 27u}) {
    for (int index = 0; index < 3; ++index) {
      const auto* text = reinterpret_cast<const char16_t*>(m_info(code, index));
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text[0], u'\0');
    }
    EXPECT_EQ(m_info(code, 3), 0);
    EXPECT_EQ(m_info(code, -1), 0);
  }

  const auto* names = reinterpret_cast<const char* const*>(m_info(19, 0));
  const std::vector<std::string> kTypeNames = {
      "+:070:0:MODEL:RendezVous", "+:070:11:MODEL:Marqueur",       "+:010:13:COM:géoPosition",
      "+:031:1:PAGE:serveurAppliTâchePlanifiée", "+:070:39:MODEL:Jeton", "+:070:2:MODEL:PlanningRessources",
      "+:070:40:MODEL:CollectionJeton", "+:031:0:PAGE:FichierUploadé"};
  // Reading eight names rests on the count that code 20 answers. Change the table and that answer
  // together.
  EXPECT_EQ(std::vector<std::string>(names, names + 8), kTypeNames);

  const auto* declared = reinterpret_cast<const CDeclaredTypeDescriptor* const*>(m_info(17, 0));
  // The two declared types, as many as code 18 answers, must use the same texts as the name table,
  // here its entries 7 and 3.
  EXPECT_EQ(declared[0]->nIdentifier, 988u);
  EXPECT_STREQ(declared[0]->pszTypeName, kTypeNames[7].c_str());
  EXPECT_EQ(declared[1]->nIdentifier, 991u);
  EXPECT_STREQ(declared[1]->pszTypeName, kTypeNames[3].c_str());

  const auto* constants = reinterpret_cast<const CConstantRow*>(m_info(13, 0));
  // The identifiers run without a gap from 363, so row i holds 363 + i. The low byte of each tag
  // is 31, the same as the module number.
  for (uint32_t i = 0; i < kConstantCount; ++i) {
    // The rows are packed: their fields are read by value, never bound to a reference.
    ASSERT_EQ(static_cast<uint32_t>(constants[i].nIdentifier), 363 + i);
    ASSERT_EQ(static_cast<uint32_t>(constants[i].nWord81), 0x81u);
    ASSERT_EQ(constants[i].wTag & 0xFF, 31);
  }

  const auto* lists = reinterpret_cast<const CControlTypeListRow* const*>(m_info(25, 0));
  // A set drops duplicates, so its size equals the count only when no two control types share a
  // row.
  std::set<const CControlTypeListRow*> rows(lists, lists + kControlTypeListCount);
  EXPECT_EQ(rows.size(), kControlTypeListCount);  // one row per control type
  EXPECT_EQ(rows.count(nullptr), 0u);
}

TEST_F(LoadedModule, ProxiesAndVersion) {
  // Numbers that name no proxy give null. 19 gives the page engine's proxy and 60 the component
  // object.
  EXPECT_EQ(m_queryProxy(18), nullptr);
  EXPECT_EQ(m_queryProxy(0), nullptr);
  // Each query makes a new proxy that belongs to the caller, so both have to be destroyed.
  auto* first = static_cast<CPageEngineProxy*>(m_queryProxy(19));
  auto* second = static_cast<CPageEngineProxy*>(m_queryProxy(19));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_STREQ(first->GetVersionText(), "24.0.89.0");
  first->DestroyProxy();
  second->DestroyProxy();

  auto* component = static_cast<CComponentObject*>(m_queryProxy(60));
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->GetKind(), 8);
  EXPECT_EQ(component->GetVersion(), 2);
  EXPECT_EQ(component->GetModuleNumber(), 31);
  EXPECT_EQ(component->Destroy(), 0);
  const auto* descriptor = reinterpret_cast<const CComponentDescriptor*>(m_info(33, 0));
  // The descriptor's factory is a second way to a component object. It must report the same module
  // number, and the object is destroyed by the caller in the same way.
  auto* made = static_cast<CComponentObject*>(descriptor->pfnComponentFactory());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetModuleNumber(), 31);
  made->Destroy();

  // The pointers start out as their own addresses and the words as 7, so that none is null or zero
  // before the call and the clearing can be seen.
  void* proxy1 = &proxy1;
  void* proxy2 = &proxy2;
  uint16_t word1 = 7;
  uint16_t word2 = 7;
  m_declareProxy(&proxy1, &word1, &proxy2, &word2);
  EXPECT_EQ(proxy1, nullptr);
  EXPECT_EQ(proxy2, nullptr);
  EXPECT_EQ(word1, 0);
  EXPECT_EQ(word2, 0);
  m_declareProxy(nullptr, nullptr, nullptr, nullptr);  // tolerated

  // The same number as the first part of the proxy's version text, 24.0.89.0.
  EXPECT_EQ(m_checkVersion(), 24);
}

// Works on the library file through nm, so it needs neither the fixture nor a loaded module.
TEST(ModuleExports, TheSharedLibraryExportsExactlyTheEntryPoints) {
  const std::string command = "nm -D --defined-only " + std::string(QZ_LIB_DIR) + "/libqz240page.so 2>/dev/null";
  // The deleter is pclose, so the pipe is closed on every way out, including the skip below.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    char type = 0;
    char name[256] = {};
    // A line reads as address, type letter and name. The address is skipped and not counted, so a
    // full match gives 2. The name stops at 255 characters to leave room for the final zero in its
    // 256 bytes. T, D and B are symbols in code, data and zeroed data.
    if (std::sscanf(line, "%*s %c %255s", &type, name) == 2 && (type == 'T' || type == 'D' || type == 'B')) {
      names.insert(name);
    }
  }
  // The shell's complaint about a missing nm is discarded by the command, so an empty set is the
  // only sign of it, and the test is skipped instead of failing.
  if (names.empty()) GTEST_SKIP() << "nm is not available";
  // The names come from the export table macro itself, so an entry added to that table is checked
  // here without touching the test.
  for (const char* entry : {QZ_PAGE_EXPORT_TABLE(QZ_PAGE_EXPORT_NAME)}) {
    EXPECT_EQ(names.count(entry), 1u) << entry;
  }
}

}  // namespace
}  // namespace qz
