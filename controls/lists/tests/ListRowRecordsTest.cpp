// Row records, positions, marks and position tokens of the list row source over the
// stand-in host's database context.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controls/lists/tests/ListWindowTestSupport.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/values/RowPositionToken.h"

namespace qz::test {
namespace {

class ListRowRecordsTest : public ListWindowFixture {
 protected:
  // A token text for the row, made by a token prepared for the list's file.
  std::string TokenText(int64_t row, bool empty = false) {
    CRowPositionToken token(u"CUSTOMER", &m_request);
    EXPECT_TRUE(Source().PrepareToken(token, u"NAME"));
    EXPECT_EQ(Source().SaveToken(token, row, empty), 1);
    CRefBuffer text;
    EXPECT_TRUE(token.ToBase64(text));
    return text.GetText();
  }
  CTestTokenRequest m_request;
};

// The last reference of a record frees its position once and tells the owner once;
// a holder that releases twice does not release the record twice.
TEST_F(ListRowRecordsTest, ReleasingARecordFreesItsPositionOnce) {
  AddCustomers(3);
  OpenList();
  ASSERT_EQ(Source().SelectRowRecord(1, 0), 1);
  CRowRecord* record = Source().RecordOfRow(1, true);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(Source().CurrentPosition().m_pRecord, record);  // the window's and the current position's
  EXPECT_EQ(record->RefCount(), 2);

  CRowPosition extra;
  extra.Set(1, record);
  const size_t positions = m_context.PositionCount();
  extra.ReleaseRecord();
  extra.ReleaseRecord();  // nothing left to release
  extra.Reset();
  EXPECT_EQ(record->RefCount(), 2);
  EXPECT_EQ(m_context.PositionCount(), positions);

  Source().ClearWindow();  // the window lets go: the current position still holds it
  EXPECT_EQ(record->RefCount(), 1);
  const size_t held = m_context.PositionCount();
  const int32_t released = List().releasedEntries;
  m_context.ClearCalls();
  ASSERT_EQ(Source().SelectRowRecord(-1, 0), 1);  // so does the current position: the record goes
  EXPECT_EQ(List().releasedEntries, released + 1);
  EXPECT_EQ(m_context.PositionCount(), held - 1);
  int frees = 0;
  for (const std::string& call : m_context.Calls()) frees += call.rfind("FreePosition(", 0) == 0 ? 1 : 0;
  EXPECT_EQ(frees, 1);
}

// Finding a row's record: window, current, second, marks, in that order; a mark keeps
// its record after the window moved away.
TEST_F(ListRowRecordsTest, MarksKeepTheirRecordsAfterTheWindowMoved) {
  AddCustomers(400);
  OpenList();
  ASSERT_EQ(Source().GetWindowCount(), 22);  // the first page (20) plus one, then row 21
  CRowRecord* marked = nullptr;
  ASSERT_EQ(Source().MarkRow(5, &marked), 1);
  EXPECT_EQ(RecordId(marked), "6");
  EXPECT_EQ(Source().MarkRow(300, &marked), 0);  // no record for that row yet

  Source().ScrollWindow(200);
  EXPECT_EQ(WindowIds().front(), "201");
  EXPECT_EQ(Source().RecordOfRow(5, true), nullptr);
  EXPECT_EQ(RecordId(Source().RecordOfRow(5, false)), "6");
  ASSERT_EQ(Source().RestoreRow(5), 1);
  EXPECT_EQ(m_context.Buffer(u"CUSTOMER")[0].integer, 6);
  EXPECT_EQ(Source().RecordNumberOfRow(5), 6);
  EXPECT_EQ(Source().IsRowCurrentRecord(5), 1);
  EXPECT_EQ(Source().IsRowCurrentRecord(201), 0);  // the file stands on 6, not on 202
  Source().UnmarkRow(5);
  EXPECT_EQ(Source().RecordOfRow(5, false), nullptr);
}

// LoadRecordOfRow steps from the second position up to 9 rows away; further away it
// reads from the first record.
TEST_F(ListRowRecordsTest, LoadRecordOfRowStepsFromTheSecondPosition) {
  AddCustomers(400);
  OpenList();
  ASSERT_EQ(Source().LoadRecordOfRow(100), 1);
  EXPECT_EQ(RecordId(Source().SecondPosition().m_pRecord), "101");
  struct Case {
    int64_t row;
    int64_t moves;  // reads and skips of the data context
    const char* id;
  } cases[] = {{109, 9, "110"}, {100, 9, "101"}, {110, 111, "111"}, {120, 121, "121"}};
  for (const Case& c : cases) {
    const int64_t before = m_context.Moves();
    ASSERT_EQ(Source().LoadRecordOfRow(c.row), 1) << c.row;
    EXPECT_EQ(m_context.Moves() - before, c.moves) << c.row;
    EXPECT_EQ(RecordId(Source().SecondPosition().m_pRecord), c.id);
  }
  // The row after the window is read from the window's last record.
  const int64_t before = m_context.Moves();
  ASSERT_EQ(Source().LoadRecordOfRow(22), 1);
  EXPECT_EQ(m_context.Moves() - before, 1);
  EXPECT_EQ(RecordId(Source().SecondPosition().m_pRecord), "23");
}

// A changed record stays between the rows where it was shown until the list is
// refreshed.
TEST_F(ListRowRecordsTest, APendingRecordStaysBetweenItsNeighbours) {
  AddCustomers(50);
  OpenList();
  // Row 3 (ID 4) gets the key 40: in key order it now follows 39.
  ASSERT_EQ(Source().RestoreRow(3), 1);
  ASSERT_TRUE(m_context.SetBuffer(u"CUSTOMER", {Field::Integer(40), Field::Text("N4"), Field::Text("Lyon")}));
  ASSERT_TRUE(m_context.Modify(u"CUSTOMER"));
  Source().NotePendingRecord(3, false);
  EXPECT_EQ(Source().PendingCount(), 1u);
  ASSERT_EQ(Source().Refill(), 1);  // the window read again from the first record
  const std::vector<std::string> ids = WindowIds();
  ASSERT_GE(ids.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 6),
            (std::vector<std::string>{"1", "2", "3", "40", "5", "6"}));
  Source().ClearPending(true);
  EXPECT_EQ(Source().PendingCount(), 0u);
}

// Tokens of every kind round-trip to their row: record numbers (51, 52, 79) and key
// digests (60).
TEST_F(ListRowRecordsTest, TokensOfEveryKindRoundTrip) {
  AddCustomers(300);
  for (const int32_t kind : {51, 52, 79, 60}) {
    SCOPED_TRACE(kind);
    m_context.SetFileKind(u"CUSTOMER", kind);
    Source().Close();
    OpenList();
    const std::string text = TokenText(7);
    CRowPositionToken token(u"CUSTOMER", &m_request);
    ASSERT_TRUE(Source().PrepareToken(token, u"NAME"));
    ASSERT_EQ(token.LoadFromText(text.c_str()), 1);
    EXPECT_EQ(token.HasRecordKey(), kind != 60);
    EXPECT_FALSE(token.IsEmptyPosition());
    EXPECT_EQ(std::u16string(token.Key().GetTextPtr()), u"N8");
    if (kind != 60) {
      EXPECT_EQ(token.RecordNumber(), 8);
    }

    int32_t found = 0;
    EXPECT_EQ(Source().RowOfToken(7, token, &found, &m_error), 7);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Source().RowOfToken(3, token, &found, &m_error), 7);  // another hint: the row is searched
    // The window restored at the token's record.
    ASSERT_EQ(Source().RestoreFromToken(7, false, token, &found, &m_error), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Source().GetWindowFirst(), 7);
    EXPECT_EQ(WindowIds().front(), "8");
    // Counting goes on from the token's record, with a larger batch.
    ASSERT_EQ(Source().RestoreFromToken(150, true, token, &found, &m_error), 1);
    EXPECT_EQ(Source().GetRowsCounted(), 150);
    EXPECT_GE(Source().GetBatchSize(), kind != 60 ? 250 : 2500);
    EXPECT_TRUE(m_error.IsCleared());
  }
}

// The payload: the value's saved form, then 8 bytes or 20 bytes by the kind. A text
// of one kind does not read as the other; an empty token positions on the first
// record.
TEST_F(ListRowRecordsTest, TokenPayloadAndEmptyPosition) {
  AddCustomers(20);
  m_context.SetFileKind(u"CUSTOMER", 52);
  OpenList();
  CRowPositionToken numbered(u"CUSTOMER", &m_request);
  ASSERT_TRUE(Source().PrepareToken(numbered, u"NAME"));
  ASSERT_EQ(Source().SaveToken(numbered, 4, false), 1);
  CSerialStream& payload = numbered.Stream();
  payload.Rewind();
  CValue value;
  value.Load(payload);
  EXPECT_EQ(payload.Remaining(), 8u);
  EXPECT_EQ(payload.ReadQwordValue(), 5);
  CRefBuffer text;
  ASSERT_TRUE(numbered.ToText(text));
  CRowPositionToken keyed(u"CUSTOMER", &m_request);
  keyed.SetKeyKind(60);
  EXPECT_EQ(keyed.LoadFromText(text.GetText()), 0);  // 8 bytes where 20 are due
  EXPECT_TRUE(keyed.IsEmptyPosition());

  const std::string empty = TokenText(0, true);
  CRowPositionToken token(u"CUSTOMER", &m_request);
  ASSERT_TRUE(Source().PrepareToken(token, u"NAME"));
  ASSERT_EQ(token.LoadFromText(empty.c_str()), 1);
  EXPECT_TRUE(token.IsEmptyPosition());
  EXPECT_EQ(token.RecordNumber(), -1);
  int32_t found = 0;
  EXPECT_EQ(Source().RowOfToken(0, token, &found, &m_error), 0);
  EXPECT_EQ(found, 1);
}

// Token texts come back from the browser: every bad text is refused with 0.
TEST_F(ListRowRecordsTest, BadTokenTextsAreRefused) {
  AddCustomers(10);
  m_context.SetFileKind(u"CUSTOMER", 51);
  OpenList();
  const std::string good = TokenText(2);
  std::string trailing;
  {
    // A valid payload with one byte more.
    CRowPositionToken token(u"CUSTOMER", &m_request);
    token.SetKeyKind(51);
    RequireRefOk(token.Key().SetText(u"N3"));
    token.RecordNumber() = 3;
    token.WritePayload();
    token.Stream().Write("x", 1);
    CRefBuffer text;
    ASSERT_TRUE(token.ToBase64(text));
    trailing = text.GetText();
  }
  std::string truncated;
  {
    CRowPositionToken token(u"CUSTOMER", &m_request);
    token.SetKeyKind(60);  // 20 bytes written, read as 8 + 12 left over by kind 51
    RequireRefOk(token.Key().SetText(u"N3"));
    CRefBuffer text;
    ASSERT_TRUE(token.ToText(text));
    truncated = text.GetText();
  }
  const std::string cases[] = {"", "!!!!", "QUJD", good.substr(0, good.size() - 4), good + "AAAA", trailing, truncated};
  for (const std::string& text : cases) {
    CRowPositionToken token(u"CUSTOMER", &m_request);
    token.SetKeyKind(51);
    EXPECT_EQ(token.LoadFromText(text.c_str()), 0) << text;
    EXPECT_TRUE(token.IsEmptyPosition()) << text;
  }
  CRowPositionToken otherKey(u"ORDERS", &m_request);  // made for another file
  otherKey.SetKeyKind(51);
  EXPECT_EQ(otherKey.LoadFromText(good.c_str()), 0);

  // A key is no longer than a record key can be: a longer one is neither made into a
  // text nor read from one (a short text expands to it), for either kind of token.
  for (const int32_t kind : {51, 60}) {
    SCOPED_TRACE(kind);
    const auto keyOf = [&](size_t characters, bool& made) {
      CRowPositionToken token(u"CUSTOMER", &m_request);
      token.SetKeyKind(kind);
      RequireRefOk(token.Key().SetText(std::u16string(characters, u'k').c_str()));
      token.RecordNumber() = 3;
      CRefBuffer text;
      made = token.ToText(text);
      token.WritePayload();
      EXPECT_TRUE(token.ToBase64(text));
      return std::string(text.GetText());
    };
    bool made = false;
    const std::string longest = keyOf(CRowPositionToken::kMaxKeyBytes / 2, made);
    EXPECT_TRUE(made);
    const std::string longer = keyOf(CRowPositionToken::kMaxKeyBytes / 2 + 8, made);
    EXPECT_FALSE(made);
    const std::string huge = keyOf(4'000'000, made);
    EXPECT_LT(huge.size(), 20'000u);
    CRowPositionToken token(u"CUSTOMER", &m_request);
    token.SetKeyKind(kind);
    EXPECT_EQ(token.LoadFromText(longest.c_str()), 1);
    EXPECT_EQ(std::u16string(token.Key().GetTextPtr()).size(), CRowPositionToken::kMaxKeyBytes / 2);
    for (const std::string* text : {&longer, &huge}) {
      EXPECT_EQ(token.LoadFromText(text->c_str()), 0);
      EXPECT_TRUE(token.IsEmptyPosition());
    }
  }
}

// A token whose record vanished: with counting, error 310642 on the file; without,
// the window is placed per mille at the hint row.
TEST_F(ListRowRecordsTest, VanishedRecordOfAToken) {
  AddCustomers(30);
  m_context.SetFileKind(u"CUSTOMER", 51);
  OpenList();
  const std::string text = TokenText(9);  // ID 10, NAME "N10", record 10
  ASSERT_EQ(Source().RestoreRow(9), 1);
  ASSERT_TRUE(m_context.Delete(u"CUSTOMER"));

  CRowPositionToken token(u"CUSTOMER", &m_request);
  ASSERT_TRUE(Source().PrepareToken(token, u"NAME"));
  ASSERT_EQ(token.LoadFromText(text.c_str()), 1);
  int32_t found = 1;
  EXPECT_EQ(Source().RestoreFromToken(9, true, token, &found, &m_error), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(m_error.GetId(), 310642);
  EXPECT_EQ(m_error.GetSeverity(), kSeverityError);

  CXError quiet;
  m_context.ClearCalls();
  EXPECT_EQ(Source().RestoreFromToken(9, false, token, &found, &quiet), 1);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(quiet.IsCleared());
  EXPECT_TRUE(Source().IsPerMilleSeek());
  bool perMille = false;
  for (const std::string& call : m_context.Calls()) perMille = perMille || call.rfind("SeekPerMille(", 0) == 0;
  EXPECT_TRUE(perMille);
  EXPECT_EQ(Source().RowOfToken(9, token, &found, &quiet), -1);
}

}  // namespace
}  // namespace qz::test
