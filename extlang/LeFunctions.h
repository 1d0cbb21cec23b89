/* The LE_ database functions of qz240le, for C and C++ callers.
 *
 * A foreign program creates an LE context (LE_CreateContexteJT), describes the records
 * of its data files (LE_HDecritEnregistrement), initialises the context (LE_bHinitCTX),
 * attaches the database context it got from pGetJTContext (LE_Hinitpartage) and then
 * calls the functions below by file name, passing its record buffer last. Texts are
 * ANSI (the module's code page). A text answer stays valid until the next text answer of
 * the same context.
 *
 * Every function is declared from the one export table LE_EXPORT_TABLE: each row gives
 * the form (signature and behaviour), the plain export name, the number of argument
 * words (context included) and the Windows decorated name the same function has in the
 * 32-bit Windows module (`_<name>@<4 x words>`), then the database-context call with its
 * fixed constants. On this platform every function is exported by its plain name. */
#ifndef QZ_EXTLANG_LE_FUNCTIONS_H
#define QZ_EXTLANG_LE_FUNCTIONS_H

#include <stdint.h>

// Default visibility keeps a function exported even when the library is built with hidden
// visibility as the compiler default. It is attached to the declarations made from the table, and
// a later definition inherits it, so the file that holds the bodies has to include this header for
// the attribute to take effect there.
#define LE_API __attribute__((visibility("default")))

/* Argument kinds: LE_T an ANSI text, LE_W a word passed on unchanged or ignored, LE_N a
 * number, LE_B the caller's record buffer. */
typedef const char* LE_T;
// The type is pointer-wide, so one word can carry either an integer or an address. On a 64-bit
// platform that is 8 bytes, while the decorated Windows names count 4 bytes per word. A C caller
// needs these prototypes in scope, because a plain int passed without one may leave the upper half
// of the word undefined.
typedef intptr_t LE_W;
// Signed and 32 bits wide, but many table rows narrow it before the call, and out-of-range values
// wrap silently. With (int16_t)num, 40000 becomes -25536; with (uint16_t)item, 65537 becomes 1 and
// -1 becomes 65535.
typedef int32_t LE_N;
// No length travels with this pointer. The one record size in the whole interface is the
// recordSize argument of LE_HDecritEnregistrement, so the caller has to keep that description and
// the real buffer in step.
typedef void* LE_B;

/* Signatures of the forms. The names inside are the ones the bodies use. */
#define LE_SIG_R_NUM_MOVE(n) void n(void* ctx, LE_T file, LE_N number, LE_B buf)
// The parameter list is identical to that of R_NUM_MOVE and R_NUM_PLAIN; the form name is what
// tells them apart, because it also selects the behaviour. A row given the wrong one of the three
// still compiles with the same prototype, so the compiler will not notice the mistake.
#define LE_SIG_R_NUM_WRITE(n) void n(void* ctx, LE_T file, LE_N number, LE_B buf)
#define LE_SIG_R_NUM_PLAIN(n) void n(void* ctx, LE_T file, LE_N number, LE_B buf)
// The rows of this form differ in the method they name and in its last constant: LE_Hlitpremier
// passes 128, LE_Hlitpremierbloque 32 and LE_Hlitpremiersansbloquer 8. LE_Hlitsuivantbloque and
// LE_Hlitsuivantbloquesitrouve have the same form and the same call, ReadNext(f, k, 32), so a
// change to one row separates two names that now act alike.
#define LE_SIG_R_KEY_MOVE(n) void n(void* ctx, LE_T file, LE_T key, LE_B buf)
#define LE_SIG_R_KEY_PLAIN(n) void n(void* ctx, LE_T file, LE_T key, LE_B buf)
// The file and the key are texts, but the searched value is a word that reaches Seek unconverted,
// so the caller must pass it in the representation that Seek expects. No item number can be given
// here: the row fixes that argument at -1.
#define LE_SIG_R_SEEK_PLAIN(n) void n(void* ctx, LE_T file, LE_T key, LE_W value, LE_B buf)
#define LE_SIG_R_SEEK_MOVE(n) void n(void* ctx, LE_T file, LE_T key, LE_W value, LE_B buf)
// This adds an item number to the R_SEEK_PLAIN parameters. The row casts it to uint16_t, so the
// cast yields 0 to 65535 and an item of -1 turns into 65535. It therefore does not reproduce the
// plain -1 that the LE_Hrecherche row passes.
#define LE_SIG_R_SEEKITEM_PLAIN(n) void n(void* ctx, LE_T file, LE_T key, LE_W value, LE_N item, LE_B buf)
#define LE_SIG_R_SEEKITEM_MOVE(n) void n(void* ctx, LE_T file, LE_T key, LE_W value, LE_N item, LE_B buf)
// Neither i1 nor i2 appears in the call of LE_HlitrecherchebloqueConv, but they must stay in the
// list: the buffer comes last, and dropping them would make the function take i1 for the buffer.
// The count includes them: ctx, file, key, value, i1, i2 and buf make 7 words, hence @28.
#define LE_SIG_R_SEEK2_MOVE(n) void n(void* ctx, LE_T file, LE_T key, LE_W value, LE_W i1, LE_W i2, LE_B buf)
// The direction comes from the function and not from the count: LE_Havance hands it to Advance and
// LE_Hrecule to Back. The count is passed on with its sign and without a range check in the row.
#define LE_SIG_R_COUNT_MOVE(n) void n(void* ctx, LE_T file, LE_T key, LE_N count, LE_B buf)
// Unlike the move forms beside it, this one returns a 32-bit result. The word i1 is not part of
// the Position call and holds its place so that buf stays the sixth argument.
#define LE_SIG_R_POSITION(n) int32_t n(void* ctx, LE_T file, LE_T key, LE_N position, LE_W i1, LE_B buf)
// There is no record number in this signature. The LE_Hmodifie row fixes both middle arguments of
// Modify at 0, so a caller who wants to give a number has to use LE_Hecrit, whose form carries
// one.
#define LE_SIG_R_FILE_WRITE(n) void n(void* ctx, LE_T file, LE_B buf)
#define LE_SIG_R_FILE_PLAIN(n) void n(void* ctx, LE_T file, LE_B buf)
#define LE_SIG_R_FILE_MOVE(n) void n(void* ctx, LE_T file, LE_B buf)
// The destination comes before the source, as in strcpy. Both are plain texts, so swapped
// arguments compile without a warning and would copy in the wrong direction.
#define LE_SIG_R_COPY(n) int16_t n(void* ctx, LE_T destination, LE_T source, LE_B buf)
// SavePosition delivers its result through the out word, and this form answers 16 bits. The caller
// keeps that answer and hands it to LE_Hretourposition; widening it to LE_N extends the sign, so a
// value such as -1 arrives unchanged.
#define LE_SIG_R_SAVEPOS(n) int16_t n(void* ctx, LE_T file, LE_B buf)
// Here the position precedes the file, the reverse of R_POSITION and the R_NUM forms.
// RestorePosition receives just the position and the constant 4, so the file name plays no part in
// the database call itself.
#define LE_SIG_R_RESTOREPOS(n) void n(void* ctx, LE_N position, LE_T file, LE_B buf)
// The words a and c go to Filter unchanged, while b and d are cut to 16 bits without a sign: a b
// of -1 arrives as 65535. The function returns void, so what Filter stores in the out word is not
// handed back as a return value.
#define LE_SIG_R_FILTER(n) \
  void n(void* ctx, LE_T file, LE_T key, LE_W a, LE_N b, LE_W c, LE_N d, LE_T condition, LE_B buf)
#define LE_SIG_R_MEMO(n) int32_t n(void* ctx, LE_T file, LE_T item, LE_W a, LE_W b, LE_B buf)
// The row narrows the two numbers differently: a to uint8_t and b to int16_t. An a of 256
// therefore becomes 0, and a b of 40000 becomes -25536. Keep a within 0 to 255 and b within -32768
// to 32767.
#define LE_SIG_R_CREATEVIEW(n) \
  int32_t n(void* ctx, LE_T view, LE_T file, LE_T items, LE_T sort, LE_T condition, LE_N a, LE_N b, LE_B buf)
// The word b stands between the view and the file, whereas most view forms put the two names side
// by side. ExecuteView takes the view and b; the file is not an argument of that call.
#define LE_SIG_R_EXECVIEW(n) int16_t n(void* ctx, LE_T view, LE_W b, LE_T file, LE_B buf)
#define LE_SIG_R_SORTVIEW(n) int16_t n(void* ctx, LE_T view, LE_T sort, LE_W i1, LE_T file, LE_B buf)
#define LE_SIG_R_VIEW16(n) int16_t n(void* ctx, LE_T view, LE_T file, LE_B buf)
// LE_Hlitvue makes the same call as LE_Hlit, Read(f, number, 0, 128). What differs is the
// signature, which names a view as well as a file, so the body of this form has to settle what f
// stands for before the call runs.
#define LE_SIG_R_VIEWNUM_MOVE(n) void n(void* ctx, LE_T view, LE_N number, LE_T file, LE_B buf)
// No key can be given, so the rows pass nullptr where the R_KEY_MOVE rows pass k. They use the
// name f, while the R_VIEW_PLAIN rows use v; moving a row to another form means checking that its
// body defines the names the call mentions.
#define LE_SIG_R_VIEW_MOVE(n) void n(void* ctx, LE_T view, LE_T file, LE_B buf)
#define LE_SIG_R_VIEW_WRITE(n) void n(void* ctx, LE_T view, LE_T file, LE_B buf)
#define LE_SIG_R_VIEW_PLAIN(n) void n(void* ctx, LE_T view, LE_T file, LE_B buf)
#define LE_SIG_R_VIEWITEM_TEXT(n) const char* n(void* ctx, LE_T view, LE_N item, LE_T file, LE_B buf)
// The row fixes the item at 1, so the GetItem call of LE_Hrecupererubriquetoutvue equals that of
// LE_Hrecupererubriquevue with item 1.
#define LE_SIG_R_VIEW_TEXT(n) const char* n(void* ctx, LE_T view, LE_T file, LE_B buf)
// The rows of the R_PACK forms hold 0 in place of a call, so no database-context method runs from
// the table. The word i1 is kept so that the buffer is taken from the right position.
#define LE_SIG_R_PACK1(n) void n(void* ctx, LE_T file, LE_W i1, LE_B buf)
#define LE_SIG_R_PACK4(n) void n(void* ctx, LE_T file, LE_W i1, LE_W i2, LE_W i3, LE_W i4, LE_B buf)
// Unlike R_PACK1 and R_PACK4, the unused words come before the file, and the function returns a
// 32-bit result. Eight words in total give the @32 of LE_Hcreevueindirecte.
#define LE_SIG_R_PACK5(n) int32_t n(void* ctx, LE_W i1, LE_W i2, LE_W i3, LE_W i4, LE_W i5, LE_T file, LE_B buf)
// The row calls OpenAnalysis(a, b), so the body has to supply path as a and password as b. The
// three words i1 to i3 do not reach the call.
#define LE_SIG_N_OPENANALYSIS(n) int32_t n(void* ctx, LE_T path, LE_T password, LE_W i1, LE_W i2, LE_W i3)
// The N_I64 forms answer 64 bits. A caller that declares the result as a 32-bit integer sees just
// part of it.
#define LE_SIG_N_I64(n) int64_t n(void* ctx)
#define LE_SIG_N_I64_T(n) int64_t n(void* ctx, LE_T ta)
#define LE_SIG_N_I64_TT(n) int64_t n(void* ctx, LE_T ta, LE_T tb)
#define LE_SIG_N_I64_TTT(n) int64_t n(void* ctx, LE_T ta, LE_T tb, LE_T tc)
// Text letters follow the argument position, so the word in second place leaves no tb, and the
// next texts are tc and td. LE_Haliasexterne then passes them in reverse: texts "A", "C" and "D"
// become ExternalAlias(A, D, C).
#define LE_SIG_N_I64_TWTT(n) int64_t n(void* ctx, LE_T ta, LE_W i1, LE_T tc, LE_T td)
#define LE_SIG_N_I64_TTN(n) int64_t n(void* ctx, LE_T ta, LE_T tb, LE_N num)
#define LE_SIG_N_I64_TTTN(n) int64_t n(void* ctx, LE_T ta, LE_T tb, LE_T tc, LE_N num)
// The words i1 and i2 are dropped; the LE_Hreindexe row passes a constant 0 as the last argument
// of Reindex instead.
#define LE_SIG_N_I64_TTTNWW(n) int64_t n(void* ctx, LE_T ta, LE_T tb, LE_T tc, LE_N num, LE_W i1, LE_W i2)
#define LE_SIG_N_I64_TTTTNW(n) int64_t n(void* ctx, LE_T ta, LE_T tb, LE_T tc, LE_T td, LE_N num, LE_W i1)
// Rows of the N_OUT forms with a 32-bit answer carry a constant ahead of the call, for example 0
// for LE_Hversion and 1 for LE_Hgererepoui. The 64-bit N_OUT64 rows have none, so a row moved
// between the two families must gain or lose that constant.
#define LE_SIG_N_OUT_T(n) int32_t n(void* ctx, LE_T ta)
#define LE_SIG_N_OUT_TTWW(n) int32_t n(void* ctx, LE_T ta, LE_T tb, LE_W i1, LE_W i2)
#define LE_SIG_N_TXT_T(n) const char* n(void* ctx, LE_T ta)
#define LE_SIG_N_TXT_TT(n) const char* n(void* ctx, LE_T ta, LE_T tb)
// LE_Hlistefichier has no second text and passes nullptr to ListFiles where LE_HlistefichierPass
// passes b. The number is handed on at full width there, but LE_Hrecupererubrique, which shares
// this form, cuts it to int16_t.
#define LE_SIG_N_TXT_TN(n) const char* n(void* ctx, LE_T ta, LE_N num)
#define LE_SIG_N_TXT_TTN(n) const char* n(void* ctx, LE_T ta, LE_T tb, LE_N num)
#define LE_SIG_N_TXT_TTT(n) const char* n(void* ctx, LE_T ta, LE_T tb, LE_T tc)
#define LE_SIG_N_TXT_TTTN(n) const char* n(void* ctx, LE_T ta, LE_T tb, LE_T tc, LE_N num)
#define LE_SIG_N_TOITEM(n) int32_t n(void* ctx, LE_T file, LE_N item, LE_T value)
#define LE_SIG_N_OUT(n) int32_t n(void* ctx)
// LE_Hmodeperso tests num for zero and nothing more: 5 selects 1020, just as 1 does, and 0 selects
// 1021. With a nonzero num its call is the same as that of LE_Hmodesemiperso.
#define LE_SIG_N_OUT_N(n) int32_t n(void* ctx, LE_N num)
#define LE_SIG_N_OUT64(n) int64_t n(void* ctx)
// The answer is 64 bits wide but the number given is 32, so LE_Hsetnumenr cannot be handed a
// record number above 2147483647.
#define LE_SIG_N_OUT64_N(n) int64_t n(void* ctx, LE_N num)
#define LE_SIG_F_NONE_1(n) void n(void* ctx)
#define LE_SIG_F_NONE_2(n) void n(void* ctx, LE_W i1)
#define LE_SIG_F_NONE_3(n) void n(void* ctx, LE_W i1, LE_W i2)
// The digit in an F form's name counts the context too: F_NONE_7 is ctx plus six ignored words,
// which matches 7 words and @28.
#define LE_SIG_F_NONE_7(n) void n(void* ctx, LE_W i1, LE_W i2, LE_W i3, LE_W i4, LE_W i5, LE_W i6)
// The 0 in the text rows is not the answer itself. Returned as a const char* it would be a null
// pointer, while these functions promise an empty text that a caller can read at once.
#define LE_SIG_F_TEXT_1(n) const char* n(void* ctx)
#define LE_SIG_F_TEXT_3(n) const char* n(void* ctx, LE_W i1, LE_W i2)
#define LE_SIG_F_INT_1(n) int32_t n(void* ctx)
#define LE_SIG_F_INT_2(n) int32_t n(void* ctx, LE_W i1)
#define LE_SIG_F_INT_3(n) int32_t n(void* ctx, LE_W i1, LE_W i2)
#define LE_SIG_F_INT_5(n) int32_t n(void* ctx, LE_W i1, LE_W i2, LE_W i3, LE_W i4)
// The result is a single byte. A caller that declares it as int may read undefined upper bits, so
// it must use the 8-bit type.
#define LE_SIG_F_BOOL8_1(n) uint8_t n(void* ctx)
// This form takes no context, since it produces one, yet the ignored word still counts as its
// single argument word.
#define LE_SIG_C_CREATE(n) void* n(LE_W ignored)
// LE_HftermineCTX and LE_Hfterminepartage both map to EndContext, so ending the share is the same
// operation as ending the context, not a step that leaves the context usable for more calls.
#define LE_SIG_C_CTX(n) int32_t n(void* ctx)
// Both parameters are untyped pointers, so the compiler accepts them in either order; the LE
// context comes first.
#define LE_SIG_C_ATTACH(n) int32_t n(void* ctx, void* database)
// The sizes are 32-bit elements on every platform, unlike LE_W. An array of long would be misread
// on 64-bit Linux, where each element takes 8 bytes.
#define LE_SIG_C_DESCRIBE(n) \
  int32_t n(void* ctx, LE_T file, LE_N recordSize, const uint32_t* sizes, LE_N count, LE_T types, LE_B buf)
#define LE_SIG_C_SETBUFFER(n) void* n(void* ctx, LE_T file, LE_B buf)
// The explicit void matters for C callers: before C23, empty parentheses would declare a function
// with unspecified arguments.
#define LE_SIG_C_TEST(n) int32_t n(void)

/* The export table: X(form, plain name, argument words, Windows decorated name, call...).
 * In the calls, `f` is the resolved file (or view) name, `k` the key, `a`..`d` the texts,
 * `out` the out word; texts are UTF-16 literals. */
#define LE_EXPORT_TABLE(X) \
  /* context and buffers */ \
  X(C_CREATE, LE_CreateContexteJT, 1, "_LE_CreateContexteJT@4", CreateContext()) \
  X(C_CTX, LE_bHinitCTX, 1, "_LE_bHinitCTX@4", InitContext(ctx)) \
  X(C_ATTACH, LE_Hinitpartage, 2, "_LE_Hinitpartage@8", AttachDatabase(ctx, database)) \
  X(C_CTX, LE_HftermineCTX, 1, "_LE_HftermineCTX@4", EndContext(ctx)) \
  X(C_CTX, LE_Hfterminepartage, 1, "_LE_Hfterminepartage@4", EndContext(ctx)) \
  X(C_DESCRIBE, LE_HDecritEnregistrement, 7, "_LE_HDecritEnregistrement@28", \
    DescribeRecord(ctx, file, recordSize, sizes, count, types, buf)) \
  X(C_SETBUFFER, LE_Hsetbuffer, 3, "_LE_Hsetbuffer@12", SetBuffer(ctx, file, buf)) \
  X(C_SETBUFFER, LE_HSetBufferCompact, 3, "_LE_HSetBufferCompact@12", SetBufferCompact(ctx, file, buf)) \
  X(C_CTX, LE_HDecompactBuffer, 1, "_LE_HDecompactBuffer@4", DecompactAll(ctx)) \
  /* reads */ \
  X(R_NUM_MOVE, LE_Hlit, 4, "_LE_Hlit@16", Read(f, number, 0, 128)) \
  X(R_NUM_MOVE, LE_Hlitbloque, 4, "_LE_Hlitbloque@16", Read(f, number, 0, 32)) \
  X(R_NUM_MOVE, LE_Hlitsansbloquer, 4, "_LE_Hlitsansbloquer@16", Read(f, number, 0, 8)) \
  X(R_KEY_MOVE, LE_Hlitpremier, 4, "_LE_Hlitpremier@16", ReadFirst(f, k, 128)) \
  X(R_KEY_MOVE, LE_Hlitpremierbloque, 4, "_LE_Hlitpremierbloque@16", ReadFirst(f, k, 32)) \
  X(R_KEY_MOVE, LE_Hlitpremiersansbloquer, 4, "_LE_Hlitpremiersansbloquer@16", ReadFirst(f, k, 8)) \
  X(R_KEY_MOVE, LE_Hlitdernier, 4, "_LE_Hlitdernier@16", ReadLast(f, k, 128)) \
  X(R_KEY_MOVE, LE_Hlitdernierbloque, 4, "_LE_Hlitdernierbloque@16", ReadLast(f, k, 32)) \
  X(R_KEY_MOVE, LE_Hlitderniersansbloquer, 4, "_LE_Hlitderniersansbloquer@16", ReadLast(f, k, 8)) \
  X(R_KEY_MOVE, LE_Hlitprecedent, 4, "_LE_Hlitprecedent@16", ReadPrevious(f, k, 128)) \
  X(R_KEY_MOVE, LE_Hlitprecedentbloque, 4, "_LE_Hlitprecedentbloque@16", ReadPrevious(f, k, 32)) \
  X(R_KEY_MOVE, LE_Hlitprecedentbloquesitrouve, 4, "_LE_Hlitprecedentbloquesitrouve@16", ReadPrevious(f, k, 32)) \
  X(R_KEY_MOVE, LE_Hlitprecedentsansbloquer, 4, "_LE_Hlitprecedentsansbloquer@16", ReadPrevious(f, k, 8)) \
  X(R_KEY_MOVE, LE_Hlitsuivant, 4, "_LE_Hlitsuivant@16", ReadNext(f, k, 128)) \
  X(R_KEY_MOVE, LE_Hlitsuivantbloque, 4, "_LE_Hlitsuivantbloque@16", ReadNext(f, k, 32)) \
  X(R_KEY_MOVE, LE_Hlitsuivantbloquesitrouve, 4, "_LE_Hlitsuivantbloquesitrouve@16", ReadNext(f, k, 32)) \
  X(R_KEY_MOVE, LE_Hlitsuivantsansbloquer, 4, "_LE_Hlitsuivantsansbloquer@16", ReadNext(f, k, 8)) \
  X(R_KEY_PLAIN, LE_Hpremier, 4, "_LE_Hpremier@16", First(f, k, 128)) \
  X(R_KEY_PLAIN, LE_Hdernier, 4, "_LE_Hdernier@16", Last(f, k, 128)) \
  X(R_KEY_PLAIN, LE_Hprecedent, 4, "_LE_Hprecedent@16", Previous(f, k, 128)) \
  X(R_KEY_PLAIN, LE_Hsuivant, 4, "_LE_Hsuivant@16", Next(f, k, 128)) \
  /* searches */ \
  X(R_SEEK_PLAIN, LE_Hrecherche, 5, "_LE_Hrecherche@20", Seek(f, k, value, -1, 128)) \
  X(R_SEEKITEM_PLAIN, LE_Hrecherchenum, 6, "_LE_Hrecherchenum@24", Seek(f, k, value, (uint16_t)item, 128)) \
  X(R_SEEK_MOVE, LE_Hlitrecherche, 5, "_LE_Hlitrecherche@20", ReadSeek(f, k, value, -1, 4096)) \
  X(R_SEEKITEM_MOVE, LE_Hlitrecherchenum, 6, "_LE_Hlitrecherchenum@24", ReadSeek(f, k, value, (uint16_t)item, 128)) \
  X(R_SEEK_MOVE, LE_Hlitrecherchebloque, 5, "_LE_Hlitrecherchebloque@20", ReadSeek(f, k, value, 32, 128)) \
  X(R_SEEK_MOVE, LE_Hlitrecherchebloquesitrouve, 5, "_LE_Hlitrecherchebloquesitrouve@20", \
    ReadSeek(f, k, value, 32, 128)) \
  X(R_SEEK2_MOVE, LE_HlitrecherchebloqueConv, 7, "_LE_HlitrecherchebloqueConv@28", ReadSeek(f, k, value, 32, 128)) \
  X(R_SEEK_MOVE, LE_Hlitrecherchesansbloquer, 5, "_LE_Hlitrecherchesansbloquer@20", ReadSeek(f, k, value, 8, 128)) \
  /* moves, writes, positions */ \
  X(R_COUNT_MOVE, LE_Havance, 5, "_LE_Havance@20", Advance(f, k, count, 0, 128)) \
  X(R_COUNT_MOVE, LE_Hrecule, 5, "_LE_Hrecule@20", Back(f, k, count, 0, 128)) \
  X(R_POSITION, LE_Hpositionne, 6, "_LE_Hpositionne@24", Position(f, k, position, 1041)) \
  X(R_KEY_PLAIN, LE_Hchangecle, 4, "_LE_Hchangecle@16", ChangeKey(f, k, 128)) \
  X(R_FILE_WRITE, LE_Hajoute, 3, "_LE_Hajoute@12", Add(f, 128)) \
  X(R_NUM_WRITE, LE_Hecrit, 4, "_LE_Hecrit@16", Write(f, number, 0, 128)) \
  X(R_FILE_WRITE, LE_Hmodifie, 3, "_LE_Hmodifie@12", Modify(f, 0, 0, 128)) \
  X(R_FILE_PLAIN, LE_Hraye, 3, "_LE_Hraye@12", Cross(f, 0, 0, 128)) \
  X(R_FILE_PLAIN, LE_Hsupprime, 3, "_LE_Hsupprime@12", Delete(f, 0, 0)) \
  X(R_FILE_MOVE, LE_Hraz, 3, "_LE_Hraz@12", Reset(f, u"*")) \
  X(R_COPY, LE_Hcopieenreg, 4, "_LE_Hcopieenreg@16", CopyRecord(d, s, nullptr, nullptr, 4096)) \
  X(R_SAVEPOS, LE_Hsauveposition, 3, "_LE_Hsauveposition@12", SavePosition(&out, f, nullptr)) \
  X(R_RESTOREPOS, LE_Hretourposition, 4, "_LE_Hretourposition@16", RestorePosition(position, 4)) \
  /* locks and filters */ \
  X(R_FILE_PLAIN, LE_Hbloquefichier, 3, "_LE_Hbloquefichier@12", LockFile(f, 128)) \
  X(R_FILE_PLAIN, LE_Hbloquetotalfichier, 3, "_LE_Hbloquetotalfichier@12", LockFile(f, 128)) \
  X(R_FILE_PLAIN, LE_Hdebloquefichier, 3, "_LE_Hdebloquefichier@12", UnlockFile(f)) \
  X(R_FILE_PLAIN, LE_Hdebloquetotalfichier, 3, "_LE_Hdebloquetotalfichier@12", UnlockFile(f)) \
  X(R_NUM_PLAIN, LE_Hdebloquenumenr, 4, "_LE_Hdebloquenumenr@16", UnlockRecord(f, number, 0)) \
  X(R_FILTER, LE_Hfiltre, 9, "_LE_Hfiltre@36", \
    Filter(&out, f, k, a, (uint16_t)b, c, (uint16_t)d, w_condition)) \
  X(R_FILE_PLAIN, LE_Hactivefiltre, 3, "_LE_Hactivefiltre@12", ActivateFilter(f, nullptr)) \
  X(R_FILE_PLAIN, LE_Hdesactivefiltre, 3, "_LE_Hdesactivefiltre@12", DeactivateFilter(f, nullptr)) \
  X(R_MEMO, LE_HGetMemoData, 6, "_LE_HGetMemoData@24", GetMemo(f, w_item, a, b)) \
  X(R_MEMO, LE_HSetMemoData, 6, "_LE_HSetMemoData@24", SetMemo(f, w_item, a, b)) \
  /* views */ \
  X(R_CREATEVIEW, LE_Hcreevue, 9, "_LE_Hcreevue@36", \
    CreateView(v, w_file, w_items, w_sort, w_condition, (uint8_t)a, (int16_t)b)) \
  X(R_EXECVIEW, LE_Hexecutevue, 5, "_LE_Hexecutevue@20", ExecuteView(v, b)) \
  X(R_SORTVIEW, LE_Htrivue, 6, "_LE_Htrivue@24", SortView(v, w_sort)) \
  X(R_VIEW16, LE_Hvueversfichier, 4, "_LE_Hvueversfichier@16", ViewToFile(v)) \
  X(R_VIEW16, LE_Heffacevue, 4, "_LE_Heffacevue@16", ClearView(v)) \
  X(R_VIEW16, LE_Hdetruitvue, 4, "_LE_Hdetruitvue@16", DestroyView(v)) \
  X(R_VIEWNUM_MOVE, LE_Hlitvue, 5, "_LE_Hlitvue@20", Read(f, number, 0, 128)) \
  X(R_VIEW_MOVE, LE_Hlitpremiervue, 4, "_LE_Hlitpremiervue@16", ReadFirst(f, nullptr, 128)) \
  X(R_VIEW_MOVE, LE_Hlitderniervue, 4, "_LE_Hlitderniervue@16", ReadLast(f, nullptr, 128)) \
  X(R_VIEW_MOVE, LE_Hlitprecedentvue, 4, "_LE_Hlitprecedentvue@16", ReadPrevious(f, nullptr, 128)) \
  X(R_VIEW_MOVE, LE_Hlitsuivantvue, 4, "_LE_Hlitsuivantvue@16", ReadNext(f, nullptr, 128)) \
  X(R_VIEW_WRITE, LE_Hmodifievue, 4, "_LE_Hmodifievue@16", Modify(f, 0, 0, 128)) \
  X(R_VIEW_PLAIN, LE_Hsupprimevue, 4, "_LE_Hsupprimevue@16", Delete(v, 0, 0)) \
  X(R_VIEW_PLAIN, LE_Hrayevue, 4, "_LE_Hrayevue@16", Cross(v, 0, 0, 128)) \
  X(R_VIEWITEM_TEXT, LE_Hrecupererubriquevue, 5, "_LE_Hrecupererubriquevue@20", \
    GetItem(&out, v, (int16_t)item, -1, nullptr)) \
  X(R_VIEW_TEXT, LE_Hrecupererubriquetoutvue, 4, "_LE_Hrecupererubriquetoutvue@16", GetItem(&out, v, 1, -1, nullptr)) \
  /* packing only */ \
  X(R_PACK1, LE_Hajoutememeenr, 4, "_LE_Hajoutememeenr@16", 0) \
  X(R_PACK1, LE_Hvalcle, 4, "_LE_Hvalcle@16", 0) \
  X(R_PACK4, LE_Hreplace, 7, "_LE_Hreplace@28", 0) \
  X(R_PACK5, LE_Hcreevueindirecte, 8, "_LE_Hcreevueindirecte@32", 0) \
  /* analysis and files */ \
  X(N_OPENANALYSIS, LE_Houvreanalyse, 6, "_LE_Houvreanalyse@24", OpenAnalysis(a, b)) \
  X(N_I64, LE_Hfermeanalyse, 1, "_LE_Hfermeanalyse@4", CloseAnalysis()) \
  X(N_I64_T, LE_Houvre, 2, "_LE_Houvre@8", Open(a, nullptr, 2)) \
  X(N_I64_T, LE_Houvresansbloquer, 2, "_LE_Houvresansbloquer@8", Open(a, nullptr, 2)) \
  X(N_I64_T, LE_Hferme, 2, "_LE_Hferme@8", Close(a)) \
  X(N_I64_T, LE_Hfermesanscommit, 2, "_LE_Hfermesanscommit@8", Close(a)) \
  X(N_I64_T, LE_Hcreation, 2, "_LE_Hcreation@8", Create(a, 0)) \
  X(N_I64_T, LE_Hcreationsiinexistant, 2, "_LE_Hcreationsiinexistant@8", CreateIfMissing(a, nullptr)) \
  X(N_I64_T, LE_Hlibere, 2, "_LE_Hlibere@8", Free(a)) \
  X(N_I64_TTT, LE_Halias, 4, "_LE_Halias@16", Alias(a, b, c)) \
  X(N_I64_TWTT, LE_Haliasexterne, 5, "_LE_Haliasexterne@20", ExternalAlias(a, d, c)) \
  X(N_I64_TT, LE_Hsubstrep, 3, "_LE_Hsubstrep@12", SubstituteDirectory(a, b)) \
  X(N_I64_TT, LE_Hsubstnom, 3, "_LE_Hsubstnom@12", SubstituteName(a, b)) \
  X(N_I64_TT, LE_Hassigne, 3, "_LE_Hassigne@12", Assign(a, b)) \
  X(N_I64_TT, LE_Hsetpasse, 3, "_LE_Hsetpasse@12", SetPassword(a, b)) \
  X(N_OUT_T, LE_Hversion, 2, "_LE_Hversion@8", 0, Version(&out, a)) \
  X(N_I64_TTTNWW, LE_Hreindexe, 7, "_LE_Hreindexe@28", Reindex(a, b, c, (int16_t)num, 0)) \
  X(N_I64_TTTTNW, LE_Himportetexte, 7, "_LE_Himportetexte@28", ImportText(a, b, c, d, (int16_t)num, 0)) \
  X(N_OUT_TTWW, LE_Hverifieindex, 5, "_LE_Hverifieindex@20", 0, CheckIndex(&out, a, b, 0)) \
  X(N_I64_TTT, LE_Hdecritfichier, 4, "_LE_Hdecritfichier@16", DescribeFile(a, b, c)) \
  X(N_I64_TTN, LE_Hdecritrubrique, 4, "_LE_Hdecritrubrique@16", DescribeItem(a, b, (int16_t)num)) \
  X(N_I64_TTTN, LE_Hdecritcle, 5, "_LE_Hdecritcle@20", DescribeKey(a, b, c, num)) \
  /* lists and items */ \
  X(N_TXT_TT, LE_Hlisteanalyse, 3, "_LE_Hlisteanalyse@12", ListAnalysis(&out, a, b)) \
  X(N_TXT_TN, LE_Hlistefichier, 3, "_LE_Hlistefichier@12", ListFiles(&out, a, nullptr, num)) \
  X(N_TXT_TTN, LE_HlistefichierPass, 4, "_LE_HlistefichierPass@16", ListFiles(&out, a, b, num)) \
  X(N_TXT_TTN, LE_Hlisterubrique, 4, "_LE_Hlisterubrique@16", ListItems(&out, a, b, nullptr, num)) \
  X(N_TXT_TTTN, LE_HlisterubriquePass, 5, "_LE_HlisterubriquePass@20", ListItems(&out, a, b, c, num)) \
  X(N_TXT_TTN, LE_Hlistecle, 4, "_LE_Hlistecle@16", ListKeys(&out, a, b, nullptr, num)) \
  X(N_TXT_TTTN, LE_HlisteclePass, 5, "_LE_HlisteclePass@20", ListKeys(&out, a, b, c, num)) \
  X(N_TXT_TT, LE_Hlisteliaison, 3, "_LE_Hlisteliaison@12", ListLinks(&out, a, b, nullptr, 256)) \
  X(N_TXT_TTT, LE_HlisteliaisonPass, 4, "_LE_HlisteliaisonPass@16", ListLinks(&out, a, b, c, 256)) \
  X(N_TXT_TTTN, LE_Hlisterep, 5, "_LE_Hlisterep@20", ListDirectory(&out, a, b, c, (int16_t)num)) \
  X(N_TXT_TN, LE_Hrecupererubrique, 3, "_LE_Hrecupererubrique@12", GetItem(&out, a, (int16_t)num, -1, nullptr)) \
  X(N_TXT_T, LE_Hrecupererubriquetout, 2, "_LE_Hrecupererubriquetout@8", GetItem(&out, a, 1, -1, nullptr)) \
  X(N_TOITEM, LE_Hversrubrique, 4, "_LE_Hversrubrique@16", ToItem(f, (int16_t)item, -1, 0, w_value)) \
  /* modes and status words */ \
  X(N_OUT, LE_Hmodeauto, 1, "_LE_Hmodeauto@4", 1031, SetMode(&out, u"*", 1030, 1021)) \
  X(N_OUT_N, LE_Hmodeperso, 2, "_LE_Hmodeperso@8", 1031, SetMode(&out, u"*", 1031, num ? 1020 : 1021)) \
  X(N_OUT, LE_Hmodesemiperso, 1, "_LE_Hmodesemiperso@4", 1031, SetMode(&out, u"*", 1031, 1020)) \
  X(N_OUT, LE_Hgerejnloui, 1, "_LE_Hgerejnloui@4", 1031, SetMode(&out, u"*", 1031, 1020)) \
  X(N_OUT, LE_Hgerejnlnon, 1, "_LE_Hgerejnlnon@4", 1031, SetMode(&out, u"*", 1031, 1020)) \
  X(N_OUT_T, LE_Hgererepoui, 2, "_LE_Hgererepoui@8", 1, ManageDirectory(&out, 1, a, nullptr)) \
  X(N_OUT, LE_Hgererepnon, 1, "_LE_Hgererepnon@4", 1, ManageDirectory(&out, 0, nullptr, nullptr)) \
  X(N_OUT, LE_Hgeredoublonoui, 1, "_LE_Hgeredoublonoui@4", 1, ManageDuplicates(&out, u"*", u"*", 1)) \
  X(N_OUT, LE_Hgeredoublonnon, 1, "_LE_Hgeredoublonnon@4", 1, ManageDuplicates(&out, u"*", u"*", 0)) \
  X(N_OUT, LE_Hgereintegriteoui, 1, "_LE_Hgereintegriteoui@4", 1, ManageIntegrity(&out, u"*", u"*", 2023, 1)) \
  X(N_OUT, LE_Hgereintegritenon, 1, "_LE_Hgereintegritenon@4", 1, ManageIntegrity(&out, u"*", u"*", 2023, 0)) \
  X(N_OUT, LE_Hgerememooui, 1, "_LE_Hgerememooui@4", 1002, ManageMemos(&out, u"*", u"*", 1001)) \
  X(N_OUT, LE_Hgerememonon, 1, "_LE_Hgerememonon@4", 1002, ManageMemos(&out, u"*", u"*", 1000)) \
  X(N_OUT, LE_Hdejabloque, 1, "_LE_Hdejabloque@4", 0, AlreadyLocked(&out)) \
  X(N_OUT, LE_Hdoublon, 1, "_LE_Hdoublon@4", 0, Duplicate(&out)) \
  X(N_OUT, LE_Herrintegrite, 1, "_LE_Herrintegrite@4", 0, IntegrityError(&out)) \
  X(N_OUT, LE_Herreurint, 1, "_LE_Herreurint@4", 0, IntegrityError(&out)) \
  X(N_OUT, LE_Herreur, 1, "_LE_Herreur@4", 0, LastError(&out, 2000)) \
  X(N_OUT, LE_Hendehors, 1, "_LE_Hendehors@4", 0, IsOutOfFile(&out, nullptr)) \
  X(N_OUT, LE_Htrouve, 1, "_LE_Htrouve@4", 0, Found(&out, nullptr)) \
  X(N_OUT64, LE_Hnbenr, 1, "_LE_Hnbenr@4", RecordCount(&out, nullptr, 1)) \
  X(N_OUT64, LE_Hnumenr, 1, "_LE_Hnumenr@4", RecordNumber(&out, nullptr)) \
  X(N_OUT64, LE_Hnbsup, 1, "_LE_Hnbsup@4", DeletedCount(&out, nullptr)) \
  X(N_OUT64_N, LE_Hsetnumenr, 2, "_LE_Hsetnumenr@8", SetRecordNumber(&out, num)) \
  /* fixed answers: no effect */ \
  X(F_NONE_2, LE_Hfininterditmodif, 2, "_LE_Hfininterditmodif@8", 0) \
  X(F_NONE_2, LE_Hinfogene, 2, "_LE_Hinfogene@8", 0) \
  X(F_NONE_2, LE_Hinfogenevue, 2, "_LE_Hinfogenevue@8", 0) \
  X(F_NONE_2, LE_Hinterditmodif, 2, "_LE_Hinterditmodif@8", 0) \
  X(F_NONE_2, LE_Hsecurite, 2, "_LE_Hsecurite@8", 0) \
  X(F_NONE_2, LE_Hsetaction, 2, "_LE_Hsetaction@8", 0) \
  X(F_NONE_2, LE_Hsetafaire, 2, "_LE_Hsetafaire@8", 0) \
  X(F_NONE_2, LE_Hseterrignore, 2, "_LE_Hseterrignore@8", 0) \
  X(F_NONE_2, LE_Hseterrormode, 2, "_LE_Hseterrormode@8", 0) \
  X(F_NONE_2, LE_Hsetnbessais, 2, "_LE_Hsetnbessais@8", 0) \
  X(F_NONE_2, LE_Hsetnbessaismessage, 2, "_LE_Hsetnbessaismessage@8", 0) \
  X(F_NONE_1, LE_Hdebutverrou, 1, "_LE_Hdebutverrou@4", 0) \
  X(F_NONE_1, LE_Hfinverrou, 1, "_LE_Hfinverrou@4", 0) \
  X(F_NONE_1, LE_Hgeretrsnon, 1, "_LE_Hgeretrsnon@4", 0) \
  X(F_NONE_1, LE_Hgeretrsoui, 1, "_LE_Hgeretrsoui@4", 0) \
  X(F_NONE_1, LE_Hsetcurrentctx, 1, "_LE_Hsetcurrentctx@4", 0) \
  X(F_NONE_3, LE_HConvertD, 3, "_LE_HConvertD@12", 0) \
  X(F_NONE_3, LE_HConvertR, 3, "_LE_HConvertR@12", 0) \
  X(F_NONE_3, LE_HconvertC, 3, "_LE_HconvertC@12", 0) \
  X(F_NONE_3, LE_HconvertE, 3, "_LE_HconvertE@12", 0) \
  X(F_NONE_3, LE_HconvertL, 3, "_LE_HconvertL@12", 0) \
  X(F_NONE_3, LE_HconvertU, 3, "_LE_HconvertU@12", 0) \
  X(F_NONE_3, LE_HConvertP, 3, "_LE_HConvertP@12", 0) \
  X(F_NONE_7, LE_Hdecritliaison, 7, "_LE_Hdecritliaison@28", 0) \
  /* fixed answers: the empty text */ \
  X(F_TEXT_3, LE_Hinfofichier, 3, "_LE_Hinfofichier@12", 0) \
  X(F_TEXT_3, LE_Hinforubrique, 3, "_LE_Hinforubrique@12", 0) \
  X(F_TEXT_3, LE_Hinforubriquenum, 3, "_LE_Hinforubriquenum@12", 0) \
  X(F_TEXT_3, LE_Hlistetrigger, 3, "_LE_Hlistetrigger@12", 0) \
  X(F_TEXT_1, LE_Hcommentaire, 1, "_LE_Hcommentaire@4", 0) \
  X(F_TEXT_1, LE_Hcre, 1, "_LE_Hcre@4", 0) \
  X(F_TEXT_1, LE_Hdesc, 1, "_LE_Hdesc@4", 0) \
  X(F_TEXT_1, LE_Hext, 1, "_LE_Hext@4", 0) \
  X(F_TEXT_1, LE_Hind, 1, "_LE_Hind@4", 0) \
  X(F_TEXT_1, LE_Hnomfichier, 1, "_LE_Hnomfichier@4", 0) \
  X(F_TEXT_1, LE_Hrep, 1, "_LE_Hrep@4", 0) \
  /* fixed answers: 1 */ \
  X(F_INT_2, LE_Hgereaccesdistant, 2, "_LE_Hgereaccesdistant@8", 1) \
  X(F_INT_2, LE_Hgerereplication, 2, "_LE_Hgerereplication@8", 1) \
  X(F_INT_2, LE_Hgeretrigger, 2, "_LE_Hgeretrigger@8", 1) \
  X(F_INT_1, LE_Hactif, 1, "_LE_Hactif@4", 1) \
  X(F_INT_1, LE_Hmemo, 1, "_LE_Hmemo@4", 1) \
  X(F_INT_1, LE_Hnbessais, 1, "_LE_Hnbessais@4", 1) \
  /* fixed answers: 0 */ \
  X(F_INT_5, LE_Hannuletrigger, 5, "_LE_Hannuletrigger@20", 0) \
  X(F_INT_5, LE_Hdecrittrigger, 5, "_LE_Hdecrittrigger@20", 0) \
  X(F_INT_1, LE_Hechange, 1, "_LE_Hechange@4", 0) \
  X(F_INT_1, LE_Herrignore, 1, "_LE_Herrignore@4", 0) \
  X(F_INT_1, LE_Hgen, 1, "_LE_Hgen@4", 0) \
  X(F_INT_1, LE_Hjnl, 1, "_LE_Hjnl@4", 0) \
  X(F_INT_1, LE_Hlenr, 1, "_LE_Hlenr@4", 0) \
  X(F_INT_1, LE_Hmodedebug, 1, "_LE_Hmodedebug@4", 0) \
  X(F_INT_1, LE_Hnbessaismessage, 1, "_LE_Hnbessaismessage@4", 0) \
  X(F_INT_1, LE_Hsup, 1, "_LE_Hsup@4", 0) \
  X(F_BOOL8_1, LE_Haction, 1, "_LE_Haction@4", 0) \
  X(F_BOOL8_1, LE_Hafaire, 1, "_LE_Hafaire@4", 0) \
  X(F_BOOL8_1, LE_Hmodeblocage, 1, "_LE_Hmodeblocage@4", 0) \
  X(F_INT_2, LE_dwGetInfo, 2, "_LE_dwGetInfo@8", 0) \
  X(F_INT_3, LE_bSetInfo, 3, "_LE_bSetInfo@12", 0) \
  X(F_INT_3, LE_dwGetInfoParam, 3, "_LE_dwGetInfoParam@12", 0) \
  /* self-test */ \
  X(C_TEST, LE_Test, 0, "_LE_Test@0", RunSelfTest())

// Pasting the form onto LE_SIG_ selects the signature: the LE_Hlitpremier row yields void
// LE_Hlitpremier(void* ctx, LE_T file, LE_T key, LE_B buf). The call is discarded here, so its
// names and UTF-16 literals never reach a C compiler's parser. The trailing dots are needed
// because some rows hold a constant and a call, two arguments. The semicolon belongs to the macro,
// as the table has no separators.
#define LE_DECLARE_EXPORT(form, name, words, decorated, ...) LE_API LE_SIG_##form(name);

#ifdef __cplusplus
extern "C" {
#endif
// The whole table expands at this one place, so compilers tend to report a mistake in any row
// here. C linkage rules out overloads, which means a plain name may not appear twice with
// different signatures.
LE_EXPORT_TABLE(LE_DECLARE_EXPORT)
#ifdef __cplusplus
}
#endif

#undef LE_DECLARE_EXPORT

#ifdef __cplusplus
#include <cstddef>
namespace qz::le {
// One row of the export table: plain name, Windows decorated name, argument words.
struct LeExportInfo {
  const char* m_pszName;
  // The number after the @ is the argument size in bytes on 32-bit Windows, such as 28 for 7
  // words. It is typed by hand in each row, and nothing in this header compares it with m_nWords
  // or the signature, so a change to a parameter list has to update all three.
  const char* m_pszDecorated;
  // This counts arguments and not bytes, and it includes the context; LE_Test has 0. Multiplying
  // by 4 gives the 32-bit Windows size, not the size on a 64-bit platform.
  int32_t m_nWords;
};
// The rows in table order.
const LeExportInfo* LeExports(size_t* count);
}  // namespace qz::le
#endif

#endif /* QZ_EXTLANG_LE_FUNCTIONS_H */
