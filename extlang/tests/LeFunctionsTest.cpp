// The LE_ functions end to end over the stand-in virtual machine's database engine,
// the adapter's association table and the export table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "extlang/AnsiText.h"
#include "extlang/DatabaseAdapter.h"
#include "extlang/LeContext.h"
#include "extlang/LeFunctions.h"
#include "extlang/LeServices.h"
#include "extlang/LeSettings.h"
#include "extlang/tests/LeTestSupport.h"
#include "platform/tests/ScopedSetting.h"

namespace qz::le {
namespace {

using test::LibDir;
using test::VmControls;

// The caller's record of CLIENT in the compact layout (types "148").
struct Client {
  // Starts at offset 0 and ends at 9. The compiler then leaves bytes 10 and 11 unused so that age
  // can start at 12, and balance follows at 16.
  char code[10];
  int32_t age;
  int64_t balance;
};
// 10 + 2 gap bytes + 4 + 8 = 24. The tests below index raw buffers by these offsets, so a change
// of layout has to stop the build here.
static_assert(sizeof(Client) == 24);
// Item sizes in description order. Their sum, 22, is the record size passed with them: the
// described record has no alignment gaps, unlike the 24-byte structure.
constexpr uint32_t kClientSizes[] = {10, 4, 8};

// Writes the tab-separated analysis that Open() loads. Its items must agree with the descriptions
// made there: CLIENT is 10 + 4 + 8 = 22 bytes and NOTES is 30 + 1 = 31. CODE and AGE carry KEY,
// and the tests read and search CLIENT by both. LINES is 30 bytes in 3 elements, so 10 bytes each.
std::string WriteAnalysis() {
  // One file per process: CTest runs the tests of this suite in parallel processes.
  std::string path = testing::TempDir() + "/qz240le_test_" + std::to_string(::getpid()) + ".ana";
  // The stream is closed when the function returns, so the file is complete before a caller opens
  // it by path.
  std::ofstream out(path);
  out << "# test analysis\n"
         "FILE\tCLIENT\n"
         "ITEM\tCODE\tT\t10\t1\tKEY\n"
         "ITEM\tAGE\tI\t4\t1\tKEY\n"
         "ITEM\tBALANCE\tI\t8\n"
         "FILE\tNOTES\n"
         "ITEM\tLINES\tT\t30\t3\n"
         "ITEM\tFLAG\tB\t1\n";
  return path;
}

// Gives each test a reset database engine, a freshly written analysis and a new context that has
// no descriptions yet. Tests that need records call Open() first. The others work on the bare
// context to check what is refused before that point.
class LeFunctions : public testing::Test {
 protected:
  void SetUp() override {
    vm = VmControls::Open(LibDir());
    ASSERT_TRUE(vm.module && vm.DatabaseContext);
    dbReset = platform::GetModuleFunction<PFN_QzVmTest_DatabaseReset>(vm.module, "QzVmTest_DatabaseReset");
    dbTrace = platform::GetModuleFunction<PFN_QzVmTest_DatabaseTrace>(vm.module, "QzVmTest_DatabaseTrace");
    dbLog = platform::GetModuleFunction<PFN_QzVmTest_DatabaseLog>(vm.module, "QzVmTest_DatabaseLog");
    ASSERT_TRUE(dbReset && dbTrace && dbLog);
    // The engine lives in the loaded module and not in the context, so it is reset before the
    // context is created. The tests count on record numbers that start at 1.
    dbReset();
    analysis = WriteAnalysis();
    ctx = LE_CreateContexteJT(0);
    ASSERT_NE(ctx, nullptr);
  }
  void TearDown() override {
    // Google Test runs TearDown even when an ASSERT ended SetUp early, so ctx can still be null
    // and analysis empty here.
    if (ctx) {
      // The adapter has to end first: while one is alive, LE_bHinitCTX initialises it and answers
      // 1 instead of freeing the context. The result is not checked because a test may have ended
      // the adapter itself, in which case this call answers 0.
      LE_HftermineCTX(ctx);
      EXPECT_EQ(LE_bHinitCTX(ctx), 0) << "without an adapter the context is freed";
    }
    if (!analysis.empty()) std::remove(analysis.c_str());
  }

  // Describes CLIENT (and NOTES), initialises, attaches and opens the analysis.
  void Open() {
    // The type string has one character per item, here three for three sizes. The fixture's client
    // becomes the file's registered buffer, which later calls with a null buffer use.
    ASSERT_EQ(LE_HDecritEnregistrement(ctx, "CLIENT", 22, kClientSizes, 3, "148", &client), 1);
    const uint32_t notes[] = {30, 1};
    // NOTES is described without a buffer. Tests that use it register one of their own with
    // LE_Hsetbuffer.
    ASSERT_EQ(LE_HDecritEnregistrement(ctx, "NOTES", 31, notes, 2, "11", nullptr), 1);
    ASSERT_EQ(LE_bHinitCTX(ctx), 1);
    // Attaching comes after initialising and before opening: LE_Houvreanalyse answers 0 on an
    // adapter that is not attached.
    ASSERT_EQ(LE_Hinitpartage(ctx, vm.DatabaseContext()), 1);
    ASSERT_EQ(LE_Houvreanalyse(ctx, analysis.c_str(), "", 0, 0, 0), 1);
  }

  // Adds through the fixture's buffer: a buffer passed to a record function stays
  // registered for the file, so it must outlive the later calls without a buffer.
  void AddClient(const char* code, int32_t age, int64_t balance) {
    // Clearing the whole record first also sets the last byte of code. The copy below writes at
    // most 9 characters, so the text stays terminated even when the given code is longer.
    client = Client{};
    std::strncpy(client.code, code, sizeof(client.code) - 1);
    client.age = age;
    client.balance = balance;
    LE_Hajoute(ctx, "CLIENT", &client);
  }

  // Splits the engine's trace into lines. The first dbLog call only asks for the length, and one
  // more byte is reserved for the terminator. The second call fills the text, which is then cut to
  // the length it reports.
  std::vector<std::string> Trace() const {
    std::string text(dbLog(nullptr, 0) + 1, '\0');
    text.resize(dbLog(text.data(), text.size()));
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text ended by a newline becomes a line. With "A()\nB()\n" the newline at 3 gives "A()",
    // the search resumes at 4 and gives "B()", and the next search finds nothing and ends the
    // loop.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
      lines.push_back(text.substr(start, nl - start));
    }
    return lines;
  }

  VmControls vm;
  PFN_QzVmTest_DatabaseReset dbReset = nullptr;
  PFN_QzVmTest_DatabaseTrace dbTrace = nullptr;
  PFN_QzVmTest_DatabaseLog dbLog = nullptr;
  std::string analysis;
  void* ctx = nullptr;
  // A member and not a local of Open() or AddClient(), because the adapter keeps its address
  // between calls.
  Client client{};
};

// Records are numbered in the order they are added, so CAROL is 1, alice 2 and Bob 3. Reading by
// CODE must follow the key instead and ignore case: plain byte order would put the lower-case
// alice last.
TEST_F(LeFunctions, RecordsReadInKeyOrderIntoTheCompactBuffer) {
  Open();
  AddClient("CAROL", 41, 300);
  AddClient("alice", 30, -5);
  // 1LL << 40 has 32 zero low bits, so a balance cut to four bytes anywhere on the way would come
  // back as 0.
  AddClient("Bob", 25, 1LL << 40);
  EXPECT_EQ(LE_Hnbenr(ctx), 3);

  std::vector<std::string> codes;
  Client c{};
  // The end is tested after each read and before the code is stored, so the read that runs past
  // CAROL adds nothing to the list.
  for (LE_Hlitpremier(ctx, "CLIENT", "CODE", &c); !LE_Hendehors(ctx); LE_Hlitsuivant(ctx, "CLIENT", "CODE", &c)) {
    codes.push_back(c.code);
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"alice", "Bob", "CAROL"}));

  // By age, backwards.
  LE_Hlitdernier(ctx, "CLIENT", "AGE", &c);
  EXPECT_EQ(c.age, 41);
  LE_Hlitprecedent(ctx, "CLIENT", "AGE", &c);
  // The ages in order are 25, 30 and 41, so one step back from the last record reaches alice,
  // whose negative balance also checks the sign.
  EXPECT_EQ(c.age, 30);
  EXPECT_EQ(c.balance, -5);

  // A read by number; the gaps of the compact layout come back zeroed.
  unsigned char raw[sizeof(Client)];
  // The fill pattern makes each byte that the read leaves alone visible; with a zeroed buffer the
  // gap checks would prove nothing.
  std::memset(raw, 0xAA, sizeof(raw));
  LE_Hlit(ctx, "CLIENT", 3, raw);
  EXPECT_STREQ(reinterpret_cast<char*>(raw), "Bob");
  EXPECT_EQ(raw[10], 0);
  EXPECT_EQ(raw[11], 0);
  int64_t balance;
  std::memcpy(&balance, raw + 16, 8);
  EXPECT_EQ(balance, 1LL << 40);
}

TEST_F(LeFunctions, AReadThatFindsNothingLeavesTheBufferAlone) {
  Open();
  AddClient("ONE", 1, 1);
  Client c{};
  std::strcpy(c.code, "KEEP");
  c.age = 77;
  // Only record 1 exists, so number 9 is outside the file.
  LE_Hlit(ctx, "CLIENT", 9, &c);
  EXPECT_EQ(LE_Hendehors(ctx), 1);
  EXPECT_STREQ(c.code, "KEEP");
  EXPECT_EQ(c.age, 77);
  // The search value travels as an integer: for a text item it holds the address of the text,
  // while for a numeric item such as AGE it is the number itself.
  LE_Hlitrecherche(ctx, "CLIENT", "CODE", reinterpret_cast<intptr_t>("ZZZ"), &c);
  EXPECT_EQ(LE_Htrouve(ctx), 0);
  EXPECT_STREQ(c.code, "KEEP");
  // The caller gets its own record back through the compact layout, as after any
  // read: the fields kept, the alignment gaps zeroed.
  unsigned char raw[sizeof(Client)];
  std::memset(raw, 0xAA, sizeof(raw));
  std::memcpy(raw, "KEPT", 5);
  LE_Hlitsuivant(ctx, "CLIENT", "CODE", raw);
  LE_Hlit(ctx, "CLIENT", 9, raw);
  EXPECT_EQ(LE_Hendehors(ctx), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(raw), "KEPT");
  EXPECT_EQ(raw[9], 0xAA);  // inside the 10-byte code item: kept as it was
  EXPECT_EQ(raw[10], 0);
  EXPECT_EQ(raw[11], 0);
  // Byte 16 is the first byte of balance. It keeps the fill as byte 9 does, so only the gap is
  // rewritten.
  EXPECT_EQ(raw[16], 0xAA);
}

TEST_F(LeFunctions, SearchesAndTheEmptyFileName) {
  Open();
  AddClient("ANNE", 50, 1);
  AddClient("BERT", 20, 2);
  AddClient("CLEO", 35, 3);
  Client c{};
  // The two lower-case letters are enough to find BERT: the search takes the start of a key and
  // ignores case.
  LE_Hlitrecherche(ctx, "CLIENT", "CODE", reinterpret_cast<intptr_t>("be"), &c);
  EXPECT_EQ(LE_Htrouve(ctx), 1);
  EXPECT_STREQ(c.code, "BERT");
  // The empty name: the context's current file and the last description found.
  Client other{};
  // The search left the position on BERT, so the next record by CODE is CLEO.
  LE_Hlitsuivant(ctx, "", "CODE", &other);
  EXPECT_STREQ(other.code, "CLEO");
  LE_Hlitrecherche(ctx, "CLIENT", "AGE", 20, &c);
  EXPECT_STREQ(c.code, "BERT");
  // By age the order is BERT 20, CLEO 35, ANNE 50. Two steps forward from BERT reach ANNE, and one
  // step back from there reaches CLEO.
  LE_Havance(ctx, "CLIENT", "AGE", 2, &c);
  EXPECT_STREQ(c.code, "ANNE");
  LE_Hrecule(ctx, "CLIENT", "AGE", 1, &c);
  EXPECT_STREQ(c.code, "CLEO");
}

// Reads that name the same file call after call: each new buffer gets the record, the
// name in other letters finds the same file, and a file described after it was read
// by name is found at the next read (what the adapter kept about the name follows).
TEST_F(LeFunctions, RepeatedReadsOfOneFileFollowBuffersLettersAndDescriptions) {
  Open();
  AddClient("ANNE", 50, 1);
  AddClient("BERT", 20, 2);
  // Three separate buffers show that each read fills the one it was given and not the one
  // registered by the read before.
  Client first{}, second{}, third{};
  LE_Hlitpremier(ctx, "CLIENT", "CODE", &first);
  LE_Hlitsuivant(ctx, "CLIENT", "CODE", &second);
  LE_Hlitsuivant(ctx, "CLIENT", "CODE", &third);
  EXPECT_STREQ(first.code, "ANNE");
  EXPECT_STREQ(second.code, "BERT");
  EXPECT_EQ(second.balance, 2);
  EXPECT_STREQ(third.code, "") << "past the end: the caller's own record back";
  Client lower{};
  LE_Hlitpremier(ctx, "client", "CODE", &lower);
  LE_Hlitsuivant(ctx, "client", "CODE", &lower);
  EXPECT_STREQ(lower.code, "BERT");
  EXPECT_EQ(lower.age, 20);

  // A second context that reads NOTES before describing it.
  void* other = LE_CreateContexteJT(0);
  ASSERT_EQ(LE_HDecritEnregistrement(other, "CLIENT", 22, kClientSizes, 3, "148", &client), 1);
  ASSERT_EQ(LE_bHinitCTX(other), 1);
  ASSERT_EQ(LE_Hinitpartage(other, vm.DatabaseContext()), 1);
  ASSERT_EQ(LE_Houvreanalyse(other, analysis.c_str(), "", 0, 0, 0), 1);
  char note[31];
  std::memset(note, 0x55, sizeof(note));
  LE_Hlitpremier(other, "NOTES", "", note);
  // The name is read twice while it has no description, so that anything kept about the unknown
  // name is in place before the description below is made.
  LE_Hlitpremier(other, "NOTES", "", note);
  EXPECT_EQ(note[0], 0x55) << "no description: the buffer is not touched";
  const uint32_t noteSizes[] = {30, 1};
  ASSERT_EQ(LE_HDecritEnregistrement(other, "NOTES", 31, noteSizes, 2, "11", note), 1);
  std::memset(note, 0, sizeof(note));
  std::memcpy(note, "hello", 6);
  // LINES takes bytes 0 to 29, so FLAG is the byte at offset 30.
  note[30] = 1;
  LE_Hajoute(other, "NOTES", note);
  char read[31];
  // A second buffer with its own fill, so the expected text can only come from the read and not
  // from the note that was added.
  std::memset(read, 0x55, sizeof(read));
  LE_Hlitpremier(other, "NOTES", "", read);
  EXPECT_STREQ(read, "hello");
  EXPECT_EQ(read[30], 1);
  LE_HftermineCTX(other);
  EXPECT_EQ(LE_bHinitCTX(other), 0);
}

TEST_F(LeFunctions, LengthPrefixedLayoutRoundTripsThroughTheEngine) {
  Open();
  AddClient("DORA", 60, 9);
  // The length-prefixed layout: registered buffer, then record functions with no buffer.
  unsigned char lp[22] = {};
  // In this layout the 10-byte CODE is a length byte followed by up to 9 characters, and items
  // follow each other without gaps: age is at 10 and balance at 14, 22 bytes in all. The file is
  // found under its lower-case name.
  ASSERT_NE(LE_Hsetbuffer(ctx, "client", lp), nullptr);
  LE_Hlit(ctx, "CLIENT", 1, nullptr);
  EXPECT_EQ(lp[0], 4);
  EXPECT_EQ(0, std::memcmp(lp + 1, "DORA", 4));
  int32_t age;
  std::memcpy(&age, lp + 10, 4);
  EXPECT_EQ(age, 60);

  // Only the first three characters are overwritten, so the bytes become 3, E, V, E, A with the A
  // of DORA left behind. Reading back "EVE" proves that the length byte decides where the text
  // ends.
  lp[0] = 3;
  std::memcpy(lp + 1, "EVE", 3);
  LE_Hmodifie(ctx, "CLIENT", nullptr);
  Client c{};
  LE_Hlit(ctx, "CLIENT", 1, &c);
  EXPECT_STREQ(c.code, "EVE");
  // The modification writes the whole registered record, so the age that the earlier read put
  // there must survive.
  EXPECT_EQ(c.age, 60);
  EXPECT_EQ(LE_Hsetbuffer(ctx, "CLIENT", nullptr), LE_Hsetbuffer(ctx, "CLIENT", nullptr))
      << "a null buffer changes nothing and answers the description";
}

// The description made by Open() gives LINES only as 30 bytes; that it holds three elements comes
// from the analysis file. Each element then has its own length byte, at offsets 0, 10 and 20.
TEST_F(LeFunctions, OpeningTheAnalysisLearnsArrayDimensions) {
  Open();
  unsigned char notes[31] = {};
  const char* lines[] = {"first", "second", "third"};
  for (int j = 0; j < 3; ++j) {
    // For j = 1 this puts the length 6 at offset 10 and "second" at offsets 11 to 16.
    notes[j * 10] = static_cast<unsigned char>(std::strlen(lines[j]));
    std::memcpy(notes + j * 10 + 1, lines[j], std::strlen(lines[j]));
  }
  ASSERT_NE(LE_Hsetbuffer(ctx, "NOTES", notes), nullptr);
  LE_Hajoute(ctx, "NOTES", nullptr);
  // Emptied so that the checks below see what the engine stored and not what the test wrote.
  std::memset(notes, 0, sizeof(notes));
  LE_Hlit(ctx, "NOTES", 1, nullptr);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(notes[j * 10], std::strlen(lines[j])) << j;
    EXPECT_EQ(0, std::memcmp(notes + j * 10 + 1, lines[j], std::strlen(lines[j]))) << j;
  }
  // Without an element number the answer is the first element alone, not the three joined.
  EXPECT_STREQ(LE_Hrecupererubriquetout(ctx, "NOTES"), "first");
}

// The view sorts by AGE, so it runs K2 (10), K3 (20), K1 (30), which differs from both the order
// of adding and the order of CODE.
TEST_F(LeFunctions, ViewsReadForwardsAndBackwards) {
  Open();
  AddClient("K1", 30, 0);
  AddClient("K2", 10, 0);
  AddClient("K3", 20, 0);
  Client c{};
  EXPECT_EQ(LE_Hcreevue(ctx, "BYAGE", "CLIENT", "CODE", "AGE", "", 0, 0, &c), 1);
  LE_Hlitpremiervue(ctx, "BYAGE", "CLIENT", &c);
  EXPECT_STREQ(LE_Hrecupererubriquevue(ctx, "BYAGE", 1, "CLIENT", &c), "K2");
  LE_Hlitsuivantvue(ctx, "BYAGE", "CLIENT", &c);
  LE_Hlitsuivantvue(ctx, "BYAGE", "CLIENT", &c);
  EXPECT_STREQ(LE_Hrecupererubriquetoutvue(ctx, "BYAGE", "CLIENT", &c), "K1");
  LE_Hlitprecedentvue(ctx, "BYAGE", "CLIENT", &c);
  // One step back from K1 is K3. Item 2 is AGE, and the number comes back as text.
  EXPECT_STREQ(LE_Hrecupererubriquevue(ctx, "BYAGE", 2, "CLIENT", &c), "20");
  EXPECT_EQ(LE_Hdetruitvue(ctx, "BYAGE", "CLIENT", &c), 1);
}

TEST_F(LeFunctions, PositionsAreSavedAndRestoredIntoTheBuffer) {
  Open();
  AddClient("P1", 1, 0);
  AddClient("P2", 2, 0);
  Client c{};
  LE_Hlit(ctx, "CLIENT", 2, &c);
  // The read of record 1 that follows moves both the position and the buffer away, so P2 can only
  // come back through the restore.
  int16_t position = LE_Hsauveposition(ctx, "CLIENT", &c);
  EXPECT_GT(position, 0);
  LE_Hlit(ctx, "CLIENT", 1, &c);
  EXPECT_STREQ(c.code, "P1");
  LE_Hretourposition(ctx, position, "CLIENT", &c);
  EXPECT_STREQ(c.code, "P2");
  LE_Hraz(ctx, "CLIENT", &c);
  EXPECT_STREQ(c.code, "");
}

// Checks which arguments each function hands to the database engine: the constants it adds, the
// arguments it drops or reorders, and the widths it narrows to.
TEST_F(LeFunctions, CallsPassTheirFixedConstants) {
  Open();
  AddClient("C1", 1, 0);
  // Tracing starts after the setup, so opening the analysis and adding the record leave no lines.
  dbTrace(1);
  // Some cases show narrowing. The numeric key 70000 arrives as 70000 - 65536 = 4464, and 0x10005
  // as its low 16 bits, 5. In CreateView 0x1FF keeps its low 8 bits, 255, and 0x1FFFE its low 16
  // bits, 0xFFFE, which is -2 as a signed number. ExternalAlias drops the number 99 and swaps its
  // last two texts.
  struct Case {
    std::function<void()> call;
    const char* expected;  // the first trace line that starts with the operation
  } cases[] = {
      {[&] { EXPECT_EQ(LE_Hmodeperso(ctx, 0), 1); }, "SetMode(1031,\"*\",1031,1021)"},
      {[&] { LE_Hmodeperso(ctx, 7); }, "SetMode(1031,\"*\",1031,1020)"},
      {[&] { LE_Hmodeauto(ctx); }, "SetMode(1031,\"*\",1030,1021)"},
      {[&] { LE_Hgerememooui(ctx); }, "ManageMemos(1002,\"*\",\"*\",1001)"},
      {[&] { LE_Hgereintegritenon(ctx); }, "ManageIntegrity(1,\"*\",\"*\",2023,0)"},
      {[&] { LE_Hgererepoui(ctx, "/data"); }, "ManageDirectory(1,1,\"/data\",null)"},
      {[&] { LE_Hgeredoublonnon(ctx); }, "ManageDuplicates(1,\"*\",\"*\",0)"},
      {[&] { LE_Haliasexterne(ctx, "A", 99, "C", "D"); }, "ExternalAlias(\"A\",\"D\",\"C\")"},
      {[&] { LE_Herreur(ctx); }, "LastError(out,2000)"},
      {[&] { LE_Hnbenr(ctx); }, "RecordCount(out,null,1)"},
      {[&] { LE_Hlistefichier(ctx, "A", 3); }, "ListFiles(out,\"A\",null,3)"},
      {[&] { LE_Hlisteliaison(ctx, "A", "B"); }, "ListLinks(out,\"A\",\"B\",null,256)"},
      {[&] { LE_Hdecritrubrique(ctx, "a", "b", 0x10005); }, "DescribeItem(\"a\",\"b\",5)"},
      {[&] { LE_Hreindexe(ctx, "a", "b", "c", -1, 0, 0); }, "Reindex(\"a\",\"b\",\"c\",-1,0)"},
      {[&] { LE_Hrecherchenum(ctx, "CLIENT", "CODE", 0, 70000, nullptr); }, "Seek(\"CLIENT\",\"CODE\",4464,128)"},
      {[&] { LE_Hrecherche(ctx, "CLIENT", "CODE", 0, nullptr); }, "Seek(\"CLIENT\",\"CODE\",-1,128)"},
      {[&] { LE_Hlitrecherche(ctx, "CLIENT", "CODE", 0, nullptr); }, "ReadSeek(\"CLIENT\",\"CODE\",-1,4096)"},
      {[&] { LE_Hlitrecherchesansbloquer(ctx, "CLIENT", "CODE", 0, nullptr); }, "ReadSeek(\"CLIENT\",\"CODE\",8,128)"},
      {[&] { LE_Hlitbloque(ctx, "CLIENT", 1, nullptr); }, "Read(\"CLIENT\",1,0,32)"},
      {[&] { LE_Hlitsuivantsansbloquer(ctx, "CLIENT", "CODE", nullptr); }, "ReadNext(\"CLIENT\",\"CODE\",8)"},
      {[&] { LE_Hpositionne(ctx, "CLIENT", "CODE", 1, 0, nullptr); }, "Position(\"CLIENT\",\"CODE\",1,1041)"},
      {[&] { LE_Hcopieenreg(ctx, "CLIENT", "CLIENT", nullptr); }, "CopyRecord(\"CLIENT\",\"CLIENT\",null,null,4096)"},
      {[&] { LE_Hcreevue(ctx, "V", "CLIENT", "CODE", "AGE", "", 0x1FF, 0x1FFFE, nullptr); },
       "CreateView(\"V\",\"CLIENT\",\"CODE\",\"AGE\",\"\",255,-2)"},
      {[&] { LE_Hversrubrique(ctx, "CLIENT", 2, "12"); }, "ToItem(\"CLIENT\",2,-1,0,\"12\")"},
      {[&] { LE_Hsetnumenr(ctx, 5); }, "SetRecordNumber(out,5)"},
      {[&] { LE_Hraz(ctx, "CLIENT", nullptr); }, "Reset(\"CLIENT\",\"*\")"},
      {[&] { LE_Hajoute(ctx, "", nullptr); }, "Add(\"CLIENT\",128)"},
  };
  for (const Case& c : cases) {
    // The log keeps growing through the loop. Starting from its current length stops a case from
    // matching the line of an earlier one, as with the three SetMode cases.
    size_t before = Trace().size();
    c.call();
    std::vector<std::string> lines = Trace();
    // The operation is the text before the first parenthesis, for example "SetMode".
    std::string op = std::string(c.expected).substr(0, std::string(c.expected).find('('));
    std::string found;
    for (size_t i = before; i < lines.size() && found.empty(); ++i) {
      // rfind with position 0 matches only at the start of the line. The added parenthesis keeps
      // "Read" from matching ReadNext or ReadSeek.
      if (lines[i].rfind(op + "(", 0) == 0) found = lines[i];
    }
    EXPECT_EQ(found, c.expected);
  }
  dbTrace(0);
}

TEST_F(LeFunctions, AMoveWithAnEmptyNameResolvesTheCurrentFileAndFillsItsBuffer) {
  Open();
  AddClient("R1", 1, 0);
  AddClient("R2", 2, 0);
  Client c{};
  LE_Hlit(ctx, "CLIENT", 1, &c);
  dbTrace(1);
  LE_Hlitsuivant(ctx, "", "", &c);
  EXPECT_STREQ(c.code, "R2");
  std::vector<std::string> lines = Trace();
  // A fatal check, because the lines are indexed just below.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "CurrentFile()");
  EXPECT_EQ(lines[1], "ReadNext(\"CLIENT\",\"\",128)");
  // The record is fetched with the described size of 22 bytes, not the 24 of the caller's
  // structure.
  EXPECT_EQ(lines[2], "GetRecord(\"CLIENT\",22)");
  dbTrace(0);
}

TEST_F(LeFunctions, ADestroyedOrUnattachedAdapterAnswersZero) {
  ASSERT_EQ(LE_HDecritEnregistrement(ctx, "CLIENT", 22, kClientSizes, 3, "148", &client), 1);
  ASSERT_EQ(LE_bHinitCTX(ctx), 1);
  // Not attached yet: nothing reaches a database.
  EXPECT_EQ(LE_Houvreanalyse(ctx, analysis.c_str(), "", 0, 0, 0), 0);
  // A null database is refused without harm to the adapter: the attach that follows succeeds.
  EXPECT_EQ(LE_Hinitpartage(ctx, nullptr), 0);
  ASSERT_EQ(LE_Hinitpartage(ctx, vm.DatabaseContext()), 1);
  dbTrace(1);
  EXPECT_EQ(LE_Hfterminepartage(ctx), 1);
  EXPECT_EQ(Trace().back(), "Release()") << "ending releases the database context";
  // Ending the share has already destroyed the adapter, so there is nothing left to end. The
  // context itself stays valid until TearDown frees it.
  EXPECT_EQ(LE_HftermineCTX(ctx), 0);
  Client c{};
  LE_Hlit(ctx, "CLIENT", 1, &c);
  LE_Hlitsuivant(ctx, "", "", &c);
  EXPECT_EQ(LE_Hnbenr(ctx), 0);
  EXPECT_EQ(LE_Hmodeauto(ctx), 0);
  // Functions that return text answer an empty string here and not null, so a caller can use the
  // result without a check.
  EXPECT_STREQ(LE_Hlisteanalyse(ctx, "a", "b"), "");
  EXPECT_STREQ(LE_Hrecupererubriquevue(ctx, "V", 1, "CLIENT", &c), "");
  // A destroyed adapter cannot be attached again, and the context takes no new descriptions
  // either.
  EXPECT_EQ(LE_Hinitpartage(ctx, vm.DatabaseContext()), 0);
  EXPECT_EQ(LE_HDecritEnregistrement(ctx, "OTHER", 4, kClientSizes, 0, "", nullptr), 0);
  dbTrace(0);
  // Null contexts.
  EXPECT_EQ(LE_Hnbenr(nullptr), 0);
  EXPECT_STREQ(LE_Hlisteanalyse(nullptr, "a", "b"), "");
  EXPECT_EQ(LE_bHinitCTX(nullptr), 0);
  LE_Hlit(nullptr, "CLIENT", 1, &c);
}

TEST_F(LeFunctions, BadDescriptionsAreRefusedThroughTheExport) {
  const uint32_t sizes[] = {40000, 30000};
  // The single item of 40000 bytes would fit, so it is the record size of 65536 that is refused.
  // In the next case the record size passes, but the items add up to 70000 and exceed 65000.
  EXPECT_EQ(LE_HDecritEnregistrement(ctx, "BIG", 65536, sizes, 1, "1", nullptr), 0);
  EXPECT_EQ(LE_HDecritEnregistrement(ctx, "SUM", 65000, sizes, 2, "11", nullptr), 0);
  EXPECT_EQ(LE_HDecritEnregistrement(ctx, "NEG", -1, sizes, 1, "1", nullptr), 0);
  EXPECT_EQ(LE_HDecritEnregistrement(ctx, "NEG", 100, sizes, -1, "1", nullptr), 0);
  EXPECT_EQ(LE_Hsetbuffer(ctx, "BIG", &client), nullptr) << "nothing was described";
  // Describing the same file twice keeps the first association.
  EXPECT_EQ(LE_HDecritEnregistrement(ctx, "CLIENT", 22, kClientSizes, 3, "148", &client), 1);
  // The name differs only in case, so it counts as the same file.
  EXPECT_EQ(LE_HDecritEnregistrement(ctx, "client", 22, kClientSizes, 3, "148", &client), 0);
}

// The null context shows that these answers depend on no state. The last two functions return
// nothing, so the test only requires that they come back.
TEST(LeFixedAnswers, ConstantFunctionsAnswerTheirValues) {
  EXPECT_STREQ(LE_Hcre(nullptr), "");
  EXPECT_STREQ(LE_Hinfofichier(nullptr, 1, 2), "");
  EXPECT_EQ(LE_Hactif(nullptr), 1);
  EXPECT_EQ(LE_Hgeretrigger(nullptr, 0), 1);
  EXPECT_EQ(LE_Hsup(nullptr), 0);
  EXPECT_EQ(LE_Haction(nullptr), 0);
  EXPECT_EQ(LE_dwGetInfoParam(nullptr, 1, 2), 0);
  LE_HConvertP(nullptr, 1, 2);
  LE_Hdecritliaison(nullptr, 1, 2, 3, 4, 5, 6);
}

// Checks the table against the built library: names are unique, start with LE_ and can each be
// found as an undecorated symbol. The decorated form follows the 32-bit stdcall pattern, with the
// argument bytes after the @, so a function of 3 words ends in @12.
TEST(LeExportTable, NamesDecorationsAndExports) {
  size_t count = 0;
  const LeExportInfo* rows = LeExports(&count);
  ASSERT_EQ(count, 198u);
  platform::ModuleHandle le = platform::LoadModule(LibDir() + "/libqz240le.so");
  ASSERT_NE(le, nullptr);
  std::set<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    std::string name = rows[i].m_pszName;
    // insert reports false for a name already in the set, which exposes a duplicate row.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(name.rfind("LE_", 0), 0u) << name;
    EXPECT_EQ(rows[i].m_pszDecorated, "_" + name + "@" + std::to_string(4 * rows[i].m_nWords));
    EXPECT_NE(platform::GetModuleSymbol(le, name.c_str()), nullptr) << name;
  }
  EXPECT_TRUE(names.count("LE_HConvertP"));
  EXPECT_TRUE(names.count("LE_Test"));
}

// The self-test's analysis and password, and the code page, come from the host's
// settings when the module starts; the self-test then runs with what it was given.
TEST(LeSelfTest, RunsWithItsSettingsAndAnswersTheEnding) {
  // With a null analysis and code page 0 nothing is configured, and the getters answer their
  // defaults.
  CScopedService<std::shared_ptr<const CSelfTestAnalysis>> analysis(LeServices().selfTestAnalysis, nullptr);
  CScopedService<uint32_t> codePage(LeServices().ansiCodePage, 0);
  EXPECT_EQ(SelfTestAnalysisPath(), kDefaultTestAnalysis);
  EXPECT_EQ(GetAnsiCodePage(), kCodePage1252);
  {
    platform::test::CScopedSetting path(kTestAnalysisSetting, "/srv/qz/essai.ana");
    platform::test::CScopedSetting password(kTestPasswordSetting, "s3cret");
    platform::test::CScopedSetting page(kAnsiCodePageSetting.name, "1251");
    // The settings are read by this call and not by the getters, so it has to come after all three
    // are set and before the checks.
    ASSERT_TRUE(ConfigureLeSettings());
    EXPECT_EQ(SelfTestAnalysisPath(), "/srv/qz/essai.ana");
    EXPECT_EQ(SelfTestPassword(), "s3cret");
    EXPECT_EQ(GetAnsiCodePage(), 1251u);
  }
  // Replaces path and password together as one object, without going through the settings. The
  // test creates no file at this path, and LE_Test still answers 1.
  LeServices().selfTestAnalysis.store(
      std::make_shared<const CSelfTestAnalysis>(CSelfTestAnalysis{testing::TempDir() + "/none.ana", "secret"}));
  EXPECT_EQ(SelfTestPassword(), "secret");
  EXPECT_EQ(LE_Test(), 1);
}

TEST(LeAssociation, FirstAssociationStaysAndTheTableGrowsByFive) {
  CJTTabAssociation table;
  // One buffer per association, with index 6 kept for the refused duplicate, so an address tells
  // which association was found.
  char buffers[7][4];
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(table.Add(("F" + std::to_string(i)).c_str(), buffers[i], 4), 1);
  }
  EXPECT_EQ(table.Capacity(), 5u);
  // The table is full at this point, but the name is present already under another case, so the
  // call is refused. The size 8 would show up below if it had replaced the first entry.
  EXPECT_EQ(table.Add("f0", buffers[6], 8), 0);
  ASSERT_EQ(table.Add("F5", buffers[5], 4), 1);
  EXPECT_EQ(table.Capacity(), 10u);
  void* buffer = nullptr;
  uint32_t size = 0;
  // The first entry must keep its buffer and size after the table has grown from 5 to 10.
  ASSERT_EQ(table.Find("F0", &buffer, &size), 1);
  EXPECT_EQ(buffer, buffers[0]);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(table.Remove("F2"), 1);
  EXPECT_EQ(table.Remove("F2"), 0);
  EXPECT_EQ(table.Find("F2", &buffer, &size), 0);
  // A failed lookup clears both outputs; they still held the values of F0 from the search above.
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(size, 0u);
  // The entry added last is still found after one before it was removed, and the size output may
  // be null.
  ASSERT_EQ(table.Find("f5", &buffer, nullptr), 1);
  EXPECT_EQ(buffer, buffers[5]);
  EXPECT_EQ(table.Count(), 5u);
}

TEST(LeAssociation, RepeatedLookupsFollowRemovalsAndTheCodePage) {
  // The adapter answers a repeated lookup of one name from its last answer: that
  // answer must not outlive a removal, a new association or a change of code page.
  CScopedService<uint32_t> codePage(LeServices().ansiCodePage, kCodePage1252);
  CJTContext adapter;
  char a[4], b[4];
  void* buffer = nullptr;
  uint32_t size = 0;
  // The name is stored with a capital E acute (0xC9) and looked up with the small one (0xE9),
  // which code page 1252 folds together.
  ASSERT_EQ(adapter.Associate("CAF\xC9", a, 4), 1);
  ASSERT_EQ(adapter.Lookup("caf\xE9", &buffer, &size), 1);
  EXPECT_EQ(adapter.Lookup("caf\xE9", &buffer, &size), 1);
  EXPECT_EQ(buffer, a);
  EXPECT_EQ(adapter.Associate("caf\xE9", b, 8), 0);  // present already: the first stays
  EXPECT_EQ(adapter.Dissociate("CAF\xC9"), 1);
  EXPECT_EQ(adapter.Lookup("caf\xE9", &buffer, &size), 0);
  EXPECT_EQ(buffer, nullptr);
  ASSERT_EQ(adapter.Associate("caf\xE9", b, 8), 1);
  ASSERT_EQ(adapter.Lookup("caf\xE9", &buffer, &size), 1);
  // The name now leads to the new buffer and size; a kept answer would still give the first
  // buffer, and a kept miss would give nothing.
  EXPECT_EQ(buffer, b);
  EXPECT_EQ(size, 8u);
  // Outside code page 1252 only ASCII letters fold: the accented capital differs.
  ASSERT_EQ(adapter.Lookup("CAF\xE9", &buffer, &size), 1);
  LeServices().ansiCodePage.store(kCodePageUtf8);
  EXPECT_EQ(adapter.Lookup("CAF\xE9", &buffer, &size), 1);  // ASCII folds, the byte is equal
  // 0xC9 and 0xE9 are not ASCII, so outside page 1252 they are different bytes and the name is not
  // found. After the switch back the same name must be found again, so this miss must not be kept
  // either.
  EXPECT_EQ(adapter.Lookup("CAF\xC9", &buffer, &size), 0);
  LeServices().ansiCodePage.store(kCodePage1252);
  EXPECT_EQ(adapter.Lookup("CAF\xC9", &buffer, &size), 1);
}

TEST(LeAssociation, NamesCompareIgnoringCaseInTheCodePage) {
  EXPECT_TRUE(EqualsIgnoreCaseAnsi("caf\xE9", "CAF\xC9"));
  // In code page 1252 this pair lies 0x10 apart, while 0xE9 and 0xC9 lie 0x20 apart, so folding
  // cannot be one fixed offset.
  EXPECT_TRUE(EqualsIgnoreCaseAnsi("\x9C" "uvre", "\x8C" "UVRE"));
  EXPECT_FALSE(EqualsIgnoreCaseAnsi("cafe", "caf\xE9"));
  EXPECT_FALSE(EqualsIgnoreCaseAnsi("ab", "abc"));
  // A null name counts as an empty one.
  EXPECT_TRUE(EqualsIgnoreCaseAnsi(nullptr, ""));
}

TEST(LeContextTest, FindDescriptionRemembersTheLastOne) {
  void* ctx = LE_CreateContexteJT(0);
  ASSERT_NE(ctx, nullptr);
  // The handle given to callers as void* is the LEContext itself, which lets the test look at the
  // description array directly.
  auto& context = *static_cast<LEContext*>(ctx);
  const uint32_t sizes[] = {4};
  for (const char* name : {"ALPHA", "Beta", "gamma"}) {
    ASSERT_EQ(LE_HDecritEnregistrement(ctx, name, 4, sizes, 1, "4", nullptr), 1);
  }
  EXPECT_EQ(FindDescription(context, ""), nullptr) << "nothing found yet";
  RecordDescription* beta = FindDescription(context, "BETA");
  ASSERT_NE(beta, nullptr);
  // The search ignores case, but the description keeps the spelling it was created with.
  EXPECT_STREQ(beta->m_szFile, "Beta");
  // A search that fails leaves the remembered description alone, so the empty name and null still
  // answer Beta below.
  EXPECT_EQ(FindDescription(context, "delta"), nullptr);
  EXPECT_EQ(FindDescription(context, ""), beta);
  EXPECT_EQ(FindDescription(context, nullptr), beta);
  // Descriptions are stored in the order they were made, so gamma is at index 2.
  EXPECT_EQ(FindDescription(context, "Gamma"), context.m_ppDescriptions[2]);
  LE_HftermineCTX(ctx);
  EXPECT_EQ(LE_bHinitCTX(ctx), 0);
}

}  // namespace
}  // namespace qz::le
