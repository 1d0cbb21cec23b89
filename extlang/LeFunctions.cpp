// The LE_ exports, generated from the export table of LeFunctions.h: each form below
// is one signature with one behaviour; the table row supplies the name and the
// database-context call with its constants.
//
// Record functions follow one pattern: (1) LE_HSetBufferCompact(file, buf): a non-null
// buf selects the compact layout and registers buf, a null buf packs the registered
// buffer in the length-prefixed layout; (2) the adapter operation in its shape; (3) the
// description found in (1) is unpacked into the caller's buffer. For view functions the
// description is that of the file named after the view arguments.
//
// Every export catches everything. A null context, a destroyed adapter or an adapter
// without a database context answers 0 or the empty text and calls nothing.
#include "extlang/LeFunctions.h"

#include <exception>
#include <type_traits>

#include "extlang/DatabaseAdapter.h"
#include "extlang/LeContext.h"
#include "extlang/LeGuard.h"

using namespace qz::le;

namespace {

IWideDatabaseContext* Db(void* ctx) {
  CJTContext* adapter = AdapterOf(ctx);
  return adapter ? adapter->Context() : nullptr;
}

// The adapter of a context that may call the database (else null).
CJTContext* Live(void* ctx) {
  CJTContext* adapter = AdapterOf(ctx);
  return adapter && adapter->Context() ? adapter : nullptr;
}

const char* TextAnswer(void* ctx, const char16_t* text) {
  CJTContext* adapter = AdapterOf(ctx);
  return adapter ? adapter->NarrowResult(text) : "";
}

// A UTF-16 copy of an ANSI argument for the length of one call.
struct W {
  WideText holder;
  const char16_t* text;
  // An empty text (the usual key argument) needs no conversion.
  explicit W(const char* ansi) : text(ansi && !*ansi ? u"" : ToWide(holder, ansi)) {}
  operator const char16_t*() const { return text; }  // NOLINT(google-explicit-constructor)
};

// Compile-time check of a row: the decorated name is "_" + name + "@" + 4 x words.
constexpr bool DecorationMatches(const char* name, const char* decorated, int words) {
  if (*decorated++ != '_') return false;
  while (*name) {
    if (*name++ != *decorated++) return false;
  }
  if (*decorated++ != '@') return false;
  int bytes = 0;
  if (!*decorated) return false;
  while (*decorated) {
    if (*decorated < '0' || *decorated > '9') return false;
    bytes = bytes * 10 + (*decorated++ - '0');
  }
  return bytes == 4 * words;
}

// Packs the description's buffer when it leaves scope (an exception included),
// unless the adapter filled the description's engine record meanwhile.
class PackUnlessFilled {
 public:
  PackUnlessFilled(RecordDescription* description, CJTContext* adapter) : m_description(description), m_adapter(adapter) {
    if (m_adapter) m_adapter->ForgetFilledRecord();
  }
  ~PackUnlessFilled() {
    if (!m_description) return;
    if (m_adapter && m_adapter->Filled(m_description->m_pEngineRecord, m_description->m_nRecordSize)) return;
    PackRecordBuffer(*m_description);
  }
  PackUnlessFilled(const PackUnlessFilled&) = delete;
  PackUnlessFilled& operator=(const PackUnlessFilled&) = delete;

 private:
  RecordDescription* m_description;
  CJTContext* m_adapter;
};

// The general road of the move forms: the description and buffer of `file`, the move
// on `moved`, the buffer packed unless the move filled it, then unpacked.
template <typename Op>
void MoveGeneral(void* ctx, const char* file, const char* moved, void* buf, Op op) {
  RecordDescription* desc = SetBufferUnpacked(ctx, file, buf);
  {
    PackUnlessFilled pending(desc, Live(ctx));
    if (CJTContext* ad = Live(ctx)) ad->Move(moved, op);
  }
  UnpackRecordBuffer(desc);
}

// Fills the adapter's memo for a non-empty file name after a call on it went the
// general road (which found the description and associated its file).
void FillMemo(CJTContext& ad, const LEContext& context, const char* file, RecordDescription* desc) {
  CFileMemo& memo = ad.FileMemo();
  memo.m_nCodePage = 0;  // empty until every answer is in
  memo.m_name = file;
  memo.m_pDescription = desc;
  memo.m_bAssociated = desc && ad.Table().Find(desc->m_szFile, nullptr, nullptr);
  ToWide(memo.m_wide, file);
  memo.m_bFound = ad.Lookup(file, &memo.m_pBuffer, &memo.m_nSize) != 0;
  memo.m_runs.clear();
  if (desc && desc->m_nCount > 0) {
    memo.m_runs.resize(desc->m_nCount);
    memo.m_runs.resize(BuildCompactRuns(*desc, memo.m_runs.data(), memo.m_runs.size()));
  }
  memo.m_nGeneration = ad.Table().Generation();
  memo.m_nDescriptions = context.m_nDescriptions;
  memo.m_nCodePage = GetAnsiCodePage();
}

// The move forms on the file they name, the usual road of record reads: what the
// general road works out from the name (description, association, UTF-16 name, the
// unpacking) comes from the adapter's memo, with one comparison of the name. The
// steps and their effects are those of MoveGeneral.
template <typename Op>
void MoveOnFile(void* ctx, const char* file, void* buf, Op op) {
  CJTContext* ad = Live(ctx);
  if (!ad || !file || !*file) {  // an empty name names the engine's current file
    MoveGeneral(ctx, file, file, buf, op);
    return;
  }
  auto& context = *static_cast<LEContext*>(ctx);
  CFileMemo& memo = ad->FileMemo();
  // A description whose file is not in the table yet is associated by the general
  // road, which changes what the name finds there.
  if (!memo.Holds(file, ad->Table().Generation(), context.m_nDescriptions) ||
      (buf && memo.m_pDescription && !memo.m_bAssociated)) {
    RecordDescription* desc = SetBufferUnpacked(ctx, file, buf);
    {
      PackUnlessFilled pending(desc, ad);
      ad->Move(file, op);
    }
    UnpackRecordBuffer(desc);
    if (Live(ctx) == ad) FillMemo(*ad, context, file, desc);
    return;
  }
  RecordDescription* desc = memo.m_pDescription;
  if (desc) {
    context.m_pLastDescription = desc;
    if (buf) desc->m_pCallerBuffer = buf;
    desc->m_bCompact = buf != nullptr;
  }
  {
    PackUnlessFilled pending(desc, ad);
    IWideDatabaseContext* db = ad->Context();
    const char16_t* wide = memo.m_wide.Get();
    op(db, wide);
    if (db->IsOut() == 0 && memo.m_bFound) {
      db->GetRecord(wide, memo.m_pBuffer, memo.m_nSize);
      ad->SetFilled(memo.m_pBuffer, memo.m_nSize);
    }
  }
  if (desc && desc->m_bCompact && !memo.m_runs.empty()) {
    UnpackCompact(*desc, memo.m_runs.data(), memo.m_runs.size());
  } else {
    UnpackRecordBuffer(desc);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Forms. `LE_REC(file, statements)` wraps the record-function pattern around the
// statements; `ad` is the live adapter inside them.

#define LE_EXPORT_FN(form, name) QZ_LE_EXPORT LE_SIG_##form(name)
#define QZ_LE_EXPORT extern "C" __attribute__((visibility("default")))

#define LE_REC(R, fileArg, ...)                                      \
  return Guarded<R>([&]() -> R {                                     \
    RecordDescription* desc = SetBufferCompact(ctx, fileArg, buf);   \
    R answer = Neutral<R>();                                         \
    if (CJTContext* ad = Live(ctx)) {                                \
      __VA_ARGS__                                                    \
    }                                                                \
    UnpackRecordBuffer(desc);                                        \
    return answer;                                                   \
  })
#define LE_REC_VOID(fileArg, ...)                                  \
  Guarded<void>([&]() {                                            \
    RecordDescription* desc = SetBufferCompact(ctx, fileArg, buf); \
    if (CJTContext* ad = Live(ctx)) {                              \
      __VA_ARGS__                                                  \
    }                                                              \
    UnpackRecordBuffer(desc);                                      \
  })
// Moves send nothing from the buffer to the engine: the buffer is packed only when
// the move did not fill the engine record (no current record, or no association):
// then the unpack gives the caller back its own record, as a pack before the move
// would have.
#define LE_MOVE_VOID(fileArg, ...)                                        \
  Guarded<void>([&]() {                                                   \
    RecordDescription* desc = SetBufferUnpacked(ctx, fileArg, buf);       \
    {                                                                     \
      PackUnlessFilled pending(desc, Live(ctx));                          \
      if (CJTContext* ad = Live(ctx)) {                                   \
        __VA_ARGS__                                                       \
      }                                                                   \
    }                                                                     \
    UnpackRecordBuffer(desc);                                             \
  })
#define LE_OP(call) [&](IWideDatabaseContext* db, const char16_t* f) { return db->call; }
// The move forms on the file they name (MoveOnFile), without and with a key.
#define LE_FILE_MOVE(op) Guarded<void>([&]() { MoveOnFile(ctx, file, buf, op); })
#define LE_FILE_MOVE_KEY(op)            \
  Guarded<void>([&]() {                 \
    W k(key);                           \
    MoveOnFile(ctx, file, buf, op);     \
  })

#define LE_FORM_R_NUM_MOVE(name, call) \
  LE_EXPORT_FN(R_NUM_MOVE, name) { LE_FILE_MOVE(LE_OP(call)); }
#define LE_FORM_R_NUM_WRITE(name, call) \
  LE_EXPORT_FN(R_NUM_WRITE, name) { LE_REC_VOID(file, ad->Write(file, LE_OP(call));); }
#define LE_FORM_R_NUM_PLAIN(name, call) \
  LE_EXPORT_FN(R_NUM_PLAIN, name) { LE_REC_VOID(file, W f(file); ad->Context()->call;); }
#define LE_FORM_R_KEY_MOVE(name, call) \
  LE_EXPORT_FN(R_KEY_MOVE, name) { LE_FILE_MOVE_KEY(LE_OP(call)); }
#define LE_FORM_R_KEY_PLAIN(name, call) \
  LE_EXPORT_FN(R_KEY_PLAIN, name) { LE_REC_VOID(file, W f(file); W k(key); ad->Context()->call;); }
#define LE_FORM_R_SEEK_PLAIN(name, call) \
  LE_EXPORT_FN(R_SEEK_PLAIN, name) { LE_REC_VOID(file, W f(file); W k(key); ad->Context()->call;); }
#define LE_FORM_R_SEEKITEM_PLAIN(name, call) \
  LE_EXPORT_FN(R_SEEKITEM_PLAIN, name) { LE_REC_VOID(file, W f(file); W k(key); ad->Context()->call;); }
#define LE_FORM_R_SEEK_MOVE(name, call) \
  LE_EXPORT_FN(R_SEEK_MOVE, name) { LE_FILE_MOVE_KEY(LE_OP(call)); }
#define LE_FORM_R_SEEKITEM_MOVE(name, call) \
  LE_EXPORT_FN(R_SEEKITEM_MOVE, name) { LE_FILE_MOVE_KEY(LE_OP(call)); }
#define LE_FORM_R_SEEK2_MOVE(name, call) \
  LE_EXPORT_FN(R_SEEK2_MOVE, name) {     \
    (void)i1;                            \
    (void)i2;                            \
    LE_FILE_MOVE_KEY(LE_OP(call));  \
  }
#define LE_FORM_R_COUNT_MOVE(name, call) \
  LE_EXPORT_FN(R_COUNT_MOVE, name) { LE_FILE_MOVE_KEY(LE_OP(call)); }
#define LE_FORM_R_POSITION(name, call) \
  LE_EXPORT_FN(R_POSITION, name) {     \
    (void)i1;                          \
    LE_REC(int32_t, file, W k(key); answer = ad->MoveCalledUnresolved(file, LE_OP(call)););  \
  }
#define LE_FORM_R_FILE_WRITE(name, call) \
  LE_EXPORT_FN(R_FILE_WRITE, name) { LE_REC_VOID(file, ad->Write(file, LE_OP(call));); }
#define LE_FORM_R_FILE_PLAIN(name, call) \
  LE_EXPORT_FN(R_FILE_PLAIN, name) { LE_REC_VOID(file, W f(file); ad->Context()->call;); }
#define LE_FORM_R_FILE_MOVE(name, call) \
  LE_EXPORT_FN(R_FILE_MOVE, name) { LE_FILE_MOVE(LE_OP(call)); }
#define LE_FORM_R_COPY(name, call) \
  LE_EXPORT_FN(R_COPY, name) { LE_REC(int16_t, destination, answer = static_cast<int16_t>(ad->CopyRecord(destination, source));); }
#define LE_FORM_R_SAVEPOS(name, call)                 \
  LE_EXPORT_FN(R_SAVEPOS, name) {                     \
    LE_REC(int16_t, file, W f(file); int32_t out = 0; \
           ad->Context()->call; answer = static_cast<int16_t>(out););  \
  }
#define LE_FORM_R_RESTOREPOS(name, call) \
  LE_EXPORT_FN(R_RESTOREPOS, name) {     \
    LE_REC_VOID(file, ad->RestorePosition(static_cast<int16_t>(position)););  \
  }
#define LE_FORM_R_FILTER(name, call)                                  \
  LE_EXPORT_FN(R_FILTER, name) {                                      \
    LE_REC_VOID(file, W f(file); W k(key); W w_condition(condition);  \
                const char16_t* out = nullptr; ad->Context()->call;); \
  }
#define LE_FORM_R_MEMO(name, call) \
  LE_EXPORT_FN(R_MEMO, name) { LE_REC(int32_t, file, W f(file); W w_item(item); answer = ad->Context()->call;); }
#define LE_FORM_R_CREATEVIEW(name, call)                                                              \
  LE_EXPORT_FN(R_CREATEVIEW, name) {                                                                  \
    LE_REC(int32_t, file, W v(view); W w_file(file); W w_items(items); W w_sort(sort);                \
           W w_condition(condition); answer = ad->Context()->call;);                                  \
  }
#define LE_FORM_R_EXECVIEW(name, call) \
  LE_EXPORT_FN(R_EXECVIEW, name) { LE_REC(int16_t, file, W v(view); answer = static_cast<int16_t>(ad->Context()->call);); }
#define LE_FORM_R_SORTVIEW(name, call) \
  LE_EXPORT_FN(R_SORTVIEW, name) {     \
    (void)i1;                          \
    LE_REC(int16_t, file, W v(view); W w_sort(sort); answer = static_cast<int16_t>(ad->Context()->call););  \
  }
#define LE_FORM_R_VIEW16(name, call) \
  LE_EXPORT_FN(R_VIEW16, name) { LE_REC(int16_t, file, W v(view); answer = static_cast<int16_t>(ad->Context()->call);); }
#define LE_FORM_R_VIEWNUM_MOVE(name, call) \
  LE_EXPORT_FN(R_VIEWNUM_MOVE, name) { LE_MOVE_VOID(file, ad->Move(view, LE_OP(call));); }
#define LE_FORM_R_VIEW_MOVE(name, call) \
  LE_EXPORT_FN(R_VIEW_MOVE, name) { LE_MOVE_VOID(file, ad->Move(view, LE_OP(call));); }
#define LE_FORM_R_VIEW_WRITE(name, call) \
  LE_EXPORT_FN(R_VIEW_WRITE, name) { LE_REC_VOID(file, ad->Write(view, LE_OP(call));); }
#define LE_FORM_R_VIEW_PLAIN(name, call) \
  LE_EXPORT_FN(R_VIEW_PLAIN, name) { LE_REC_VOID(file, W v(view); ad->Context()->call;); }
#define LE_FORM_R_VIEWITEM_TEXT(name, call)                                                     \
  LE_EXPORT_FN(R_VIEWITEM_TEXT, name) {                                                         \
    LE_REC(const char*, file, W v(view); const char16_t* out = nullptr; ad->Context()->call;    \
           answer = ad->NarrowResult(out););                                                    \
  }
#define LE_FORM_R_VIEW_TEXT(name, call)                                                      \
  LE_EXPORT_FN(R_VIEW_TEXT, name) {                                                          \
    LE_REC(const char*, file, W v(view); const char16_t* out = nullptr; ad->Context()->call; \
           answer = ad->NarrowResult(out););                                                 \
  }
#define LE_FORM_R_PACK1(name, call) \
  LE_EXPORT_FN(R_PACK1, name) {     \
    (void)i1;                       \
    LE_REC_VOID(file, (void)ad;);   \
  }
#define LE_FORM_R_PACK4(name, call) \
  LE_EXPORT_FN(R_PACK4, name) {     \
    (void)i1, (void)i2, (void)i3, (void)i4; \
    LE_REC_VOID(file, (void)ad;);   \
  }
#define LE_FORM_R_PACK5(name, call) \
  LE_EXPORT_FN(R_PACK5, name) {     \
    (void)i1, (void)i2, (void)i3, (void)i4, (void)i5; \
    LE_REC(int32_t, file, (void)ad;);  \
  }

// Functions without a record buffer.
#define LE_PLAIN(R, ...)                             \
  return Guarded<R>([&]() -> R {                     \
    IWideDatabaseContext* db = Db(ctx);              \
    if (!db) return R{};                             \
    __VA_ARGS__                                      \
  })
#define LE_FORM_N_OPENANALYSIS(name, call)                 \
  LE_EXPORT_FN(N_OPENANALYSIS, name) {                     \
    (void)i1, (void)i2, (void)i3;                          \
    LE_PLAIN(int32_t, W a(path); W b(password);            \
             if (db->call == 0) return 0;                  \
             LearnAllDimensions(ctx); return 1;);          \
  }
#define LE_FORM_N_I64(name, call) \
  LE_EXPORT_FN(N_I64, name) { LE_PLAIN(int64_t, return db->call;); }
#define LE_FORM_N_I64_T(name, call) \
  LE_EXPORT_FN(N_I64_T, name) { LE_PLAIN(int64_t, W a(ta); return db->call;); }
#define LE_FORM_N_I64_TT(name, call) \
  LE_EXPORT_FN(N_I64_TT, name) { LE_PLAIN(int64_t, W a(ta); W b(tb); return db->call;); }
#define LE_FORM_N_I64_TTT(name, call) \
  LE_EXPORT_FN(N_I64_TTT, name) { LE_PLAIN(int64_t, W a(ta); W b(tb); W c(tc); return db->call;); }
#define LE_FORM_N_I64_TWTT(name, call) \
  LE_EXPORT_FN(N_I64_TWTT, name) {     \
    (void)i1;                          \
    LE_PLAIN(int64_t, W a(ta); W c(tc); W d(td); return db->call;);  \
  }
#define LE_FORM_N_I64_TTN(name, call) \
  LE_EXPORT_FN(N_I64_TTN, name) { LE_PLAIN(int64_t, W a(ta); W b(tb); return db->call;); }
#define LE_FORM_N_I64_TTTN(name, call) \
  LE_EXPORT_FN(N_I64_TTTN, name) { LE_PLAIN(int64_t, W a(ta); W b(tb); W c(tc); return db->call;); }
#define LE_FORM_N_I64_TTTNWW(name, call) \
  LE_EXPORT_FN(N_I64_TTTNWW, name) {     \
    (void)i1, (void)i2;                  \
    LE_PLAIN(int64_t, W a(ta); W b(tb); W c(tc); return db->call;);  \
  }
#define LE_FORM_N_I64_TTTTNW(name, call) \
  LE_EXPORT_FN(N_I64_TTTTNW, name) {     \
    (void)i1;                            \
    LE_PLAIN(int64_t, W a(ta); W b(tb); W c(tc); W d(td); return db->call;);  \
  }
#define LE_FORM_N_OUT_T(name, initial, call) \
  LE_EXPORT_FN(N_OUT_T, name) { LE_PLAIN(int32_t, W a(ta); int32_t out = initial; db->call; return out;); }
#define LE_FORM_N_OUT_TTWW(name, initial, call) \
  LE_EXPORT_FN(N_OUT_TTWW, name) {              \
    (void)i1, (void)i2;                         \
    LE_PLAIN(int32_t, W a(ta); W b(tb); int32_t out = initial; db->call; return out;);  \
  }
#define LE_TEXT_RESULT(call)             \
  const char16_t* out = nullptr;         \
  db->call;                              \
  return TextAnswer(ctx, out);
#define LE_PLAIN_TEXT(...)                                 \
  return Guarded<const char*>([&]() -> const char* {       \
    IWideDatabaseContext* db = Db(ctx);                    \
    if (!db) return "";                                    \
    __VA_ARGS__                                            \
  })
#define LE_FORM_N_TXT_T(name, call) \
  LE_EXPORT_FN(N_TXT_T, name) { LE_PLAIN_TEXT(W a(ta); LE_TEXT_RESULT(call)); }
#define LE_FORM_N_TXT_TT(name, call) \
  LE_EXPORT_FN(N_TXT_TT, name) { LE_PLAIN_TEXT(W a(ta); W b(tb); LE_TEXT_RESULT(call)); }
#define LE_FORM_N_TXT_TN(name, call) \
  LE_EXPORT_FN(N_TXT_TN, name) { LE_PLAIN_TEXT(W a(ta); LE_TEXT_RESULT(call)); }
#define LE_FORM_N_TXT_TTN(name, call) \
  LE_EXPORT_FN(N_TXT_TTN, name) { LE_PLAIN_TEXT(W a(ta); W b(tb); LE_TEXT_RESULT(call)); }
#define LE_FORM_N_TXT_TTT(name, call) \
  LE_EXPORT_FN(N_TXT_TTT, name) { LE_PLAIN_TEXT(W a(ta); W b(tb); W c(tc); LE_TEXT_RESULT(call)); }
#define LE_FORM_N_TXT_TTTN(name, call) \
  LE_EXPORT_FN(N_TXT_TTTN, name) { LE_PLAIN_TEXT(W a(ta); W b(tb); W c(tc); LE_TEXT_RESULT(call)); }
#define LE_FORM_N_TOITEM(name, call)                                         \
  LE_EXPORT_FN(N_TOITEM, name) {                                             \
    return Guarded<int32_t>([&]() -> int32_t {                               \
      CJTContext* ad = Live(ctx);                                            \
      if (!ad) return 0;                                                     \
      W w_value(value);                                                      \
      return ad->MoveUnresolved(file, LE_OP(call));                          \
    });                                                                      \
  }
#define LE_FORM_N_OUT(name, initial, call) \
  LE_EXPORT_FN(N_OUT, name) { LE_PLAIN(int32_t, int32_t out = initial; db->call; return out;); }
#define LE_FORM_N_OUT_N(name, initial, call) \
  LE_EXPORT_FN(N_OUT_N, name) { LE_PLAIN(int32_t, int32_t out = initial; db->call; return out;); }
#define LE_FORM_N_OUT64(name, call) \
  LE_EXPORT_FN(N_OUT64, name) { LE_PLAIN(int64_t, int64_t out = 0; db->call; return out;); }
#define LE_FORM_N_OUT64_N(name, call) \
  LE_EXPORT_FN(N_OUT64_N, name) { LE_PLAIN(int64_t, int64_t out = 0; db->call; return out;); }

// Fixed answers.
#define LE_FORM_F_NONE_1(name, answer) \
  LE_EXPORT_FN(F_NONE_1, name) { (void)ctx; }
#define LE_FORM_F_NONE_2(name, answer) \
  LE_EXPORT_FN(F_NONE_2, name) { (void)ctx, (void)i1; }
#define LE_FORM_F_NONE_3(name, answer) \
  LE_EXPORT_FN(F_NONE_3, name) { (void)ctx, (void)i1, (void)i2; }
#define LE_FORM_F_NONE_7(name, answer) \
  LE_EXPORT_FN(F_NONE_7, name) { (void)ctx, (void)i1, (void)i2, (void)i3, (void)i4, (void)i5, (void)i6; }
#define LE_FORM_F_TEXT_1(name, answer) \
  LE_EXPORT_FN(F_TEXT_1, name) {       \
    (void)ctx;                         \
    return "";                         \
  }
#define LE_FORM_F_TEXT_3(name, answer) \
  LE_EXPORT_FN(F_TEXT_3, name) {       \
    (void)ctx, (void)i1, (void)i2;     \
    return "";                         \
  }
#define LE_FORM_F_INT_1(name, answer) \
  LE_EXPORT_FN(F_INT_1, name) {       \
    (void)ctx;                        \
    return answer;                    \
  }
#define LE_FORM_F_INT_2(name, answer) \
  LE_EXPORT_FN(F_INT_2, name) {       \
    (void)ctx, (void)i1;              \
    return answer;                    \
  }
#define LE_FORM_F_INT_3(name, answer) \
  LE_EXPORT_FN(F_INT_3, name) {       \
    (void)ctx, (void)i1, (void)i2;    \
    return answer;                    \
  }
#define LE_FORM_F_INT_5(name, answer)            \
  LE_EXPORT_FN(F_INT_5, name) {                  \
    (void)ctx, (void)i1, (void)i2, (void)i3, (void)i4; \
    return answer;                               \
  }
#define LE_FORM_F_BOOL8_1(name, answer) \
  LE_EXPORT_FN(F_BOOL8_1, name) {       \
    (void)ctx;                          \
    return answer;                      \
  }

// Context and buffer functions.
#define LE_FORM_C_CREATE(name, call) \
  LE_EXPORT_FN(C_CREATE, name) {     \
    (void)ignored;                   \
    return Guarded<void*>([&]() -> void* { return call; });  \
  }
#define LE_FORM_C_CTX(name, call) \
  LE_EXPORT_FN(C_CTX, name) { return Guarded<int32_t>([&]() -> int32_t { return call; }); }
#define LE_FORM_C_ATTACH(name, call) \
  LE_EXPORT_FN(C_ATTACH, name) { return Guarded<int32_t>([&]() -> int32_t { return call; }); }
#define LE_FORM_C_DESCRIBE(name, call) \
  LE_EXPORT_FN(C_DESCRIBE, name) { return Guarded<int32_t>([&]() -> int32_t { return call; }); }
#define LE_FORM_C_SETBUFFER(name, call) \
  LE_EXPORT_FN(C_SETBUFFER, name) { return Guarded<void*>([&]() -> void* { return call; }); }
#define LE_FORM_C_TEST(name, call) \
  LE_EXPORT_FN(C_TEST, name) { return Guarded<int32_t>([&]() -> int32_t { return call; }); }

#define LE_DEFINE_EXPORT(form, name, words, decorated, ...) LE_FORM_##form(name, __VA_ARGS__)
#define LE_CHECK_DECORATION(form, name, words, decorated, ...) \
  static_assert(DecorationMatches(#name, decorated, words), "decorated name of " #name);

LE_EXPORT_TABLE(LE_CHECK_DECORATION)
LE_EXPORT_TABLE(LE_DEFINE_EXPORT)

namespace qz::le {

const LeExportInfo* LeExports(size_t* count) {
#define LE_EXPORT_ROW(form, name, words, decorated, ...) {#name, decorated, words},
  static const LeExportInfo kRows[] = {LE_EXPORT_TABLE(LE_EXPORT_ROW)};
#undef LE_EXPORT_ROW
  if (count) *count = sizeof(kRows) / sizeof(kRows[0]);
  return kRows;
}

}  // namespace qz::le
