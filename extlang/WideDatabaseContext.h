#pragma once
// The virtual machine's database context, as qz240le's LE_ functions use it: the
// object `pGetJTContext` hands out and a foreign program passes to LE_Hinitpartage.
//
// It belongs to the virtual machine; this header fixes the operations qz240le calls, in
// the order of the context's interface (slot numbers in comments). Texts are UTF-16 and
// NUL-terminated; a null text pointer is allowed wherever a text is optional. Text
// results are written to an out pointer and stay owned by the context until its next
// call. "Value words" (search values, filter bounds, memo arguments) pass unchanged as
// pointer-sized words: what they hold is the context's business.
#include <cstdint>

namespace qz::le {

using WideText16 = const char16_t*;

class IWideDatabaseContext {
 public:
  virtual void Release() = 0;                                                      // slot 0
  virtual void PutRecord(WideText16 file, const void* buffer, uint32_t size) = 0;  // slot 1
  // GetRecord writes all `size` bytes: the current record, zeros past its end.
  virtual void GetRecord(WideText16 file, void* buffer, uint32_t size) = 0;        // slot 2
  // Writes the current file's name (at most 127 characters and a NUL) into 128 units.
  virtual void CurrentFile(char16_t* name) = 0;                                    // slot 3
  virtual void Notify() = 0;                                                       // slot 4
  virtual int32_t SetMemo(WideText16 file, WideText16 item, intptr_t a, intptr_t b) = 0;  // slot 5
  virtual int32_t GetMemo(WideText16 file, WideText16 item, intptr_t a, intptr_t b) = 0;  // slot 6
  // 0 when the last move left a current record.
  virtual int32_t IsOut() = 0;                                                     // slot 7
  virtual int32_t ActivateFilter(WideText16 file, const void* reserved) = 0;       // slot 8
  virtual int32_t Add(WideText16 file, int32_t mode) = 0;                          // slot 9
  virtual int64_t Alias(WideText16 a, WideText16 b, WideText16 c) = 0;            // slot 10
  virtual int32_t Advance(WideText16 file, WideText16 key, int32_t count, int32_t zero, int32_t mode) = 0;  // 11
  virtual int32_t LockFile(WideText16 file, int32_t mode) = 0;                     // slot 12
  virtual int32_t ChangeKey(WideText16 file, WideText16 key, int32_t mode) = 0;    // slot 13
  virtual int64_t SubstituteName(WideText16 a, WideText16 b) = 0;                  // slot 14
  virtual int64_t Assign(WideText16 a, WideText16 b) = 0;                          // slot 15
  virtual int32_t CopyRecord(WideText16 destination, WideText16 source, const void* reserved1,
                             const void* reserved2, int32_t mode) = 0;             // slot 16
  virtual int64_t Create(WideText16 file, int32_t zero) = 0;                       // slot 17
  virtual int64_t CreateIfMissing(WideText16 file, const void* reserved) = 0;      // slot 18
  virtual int32_t CreateView(WideText16 view, WideText16 file, WideText16 items, WideText16 sort,
                             WideText16 condition, uint8_t a, int16_t b) = 0;      // slot 19
  virtual int64_t ExternalAlias(WideText16 a, WideText16 b, WideText16 c) = 0;    // slot 20
  virtual int32_t UnlockFile(WideText16 file) = 0;                                 // slot 21
  virtual int32_t UnlockRecord(WideText16 file, int32_t record, int32_t zero) = 0;  // slot 22
  virtual int32_t Last(WideText16 file, WideText16 key, int32_t mode) = 0;         // slot 23
  virtual int32_t DeactivateFilter(WideText16 file, const void* reserved) = 0;     // slot 24
  virtual int32_t DestroyView(WideText16 view) = 0;                                // slot 25
  virtual int32_t Write(WideText16 file, int32_t record, int32_t zero, int32_t mode) = 0;  // slot 26
  virtual int32_t ClearView(WideText16 view) = 0;                                  // slot 27
  virtual void IsOutOfFile(int32_t* out, const void* reserved) = 0;                // slot 28
  virtual void LastError(int32_t* out, int32_t kind) = 0;                          // slot 29
  virtual void AlreadyLocked(int32_t* out) = 0;                                    // slot 30
  virtual void Duplicate(int32_t* out) = 0;                                        // slot 31
  virtual void IntegrityError(int32_t* out) = 0;                                   // slot 32
  virtual int32_t ExecuteView(WideText16 view, intptr_t b) = 0;                    // slot 33
  virtual int64_t Close(WideText16 file) = 0;                                      // slot 34
  virtual int64_t CloseAnalysis() = 0;                                             // slot 35
  virtual void Filter(WideText16* out, WideText16 file, WideText16 key, intptr_t a, uint16_t b, intptr_t c,
                      uint16_t d, WideText16 condition) = 0;                       // slot 36
  // Writes the name of the file of a saved position into `bytes` bytes (UTF-16).
  virtual int32_t PositionFile(char16_t* name, int32_t bytes, int32_t position) = 0;  // slot 37
  virtual void ManageDuplicates(int32_t* inOut, WideText16 a, WideText16 b, int32_t on) = 0;  // slot 38
  virtual void ManageIntegrity(int32_t* inOut, WideText16 a, WideText16 b, int32_t kind, int32_t on) = 0;  // 39
  virtual void ManageMemos(int32_t* inOut, WideText16 a, WideText16 b, int32_t mode) = 0;  // slot 40
  virtual void ManageDirectory(int32_t* inOut, int32_t on, WideText16 directory, const void* reserved) = 0;  // 41
  virtual int64_t ImportText(WideText16 a, WideText16 b, WideText16 c, WideText16 d, int16_t n,
                             int32_t zero) = 0;                                    // slot 42
  virtual int64_t Free(WideText16 file) = 0;                                       // slot 43
  virtual void ListAnalysis(WideText16* out, WideText16 a, WideText16 b) = 0;      // slot 44
  virtual void ListKeys(WideText16* out, WideText16 a, WideText16 b, WideText16 c, int32_t n) = 0;  // slot 45
  virtual void ListFiles(WideText16* out, WideText16 a, WideText16 b, int32_t n) = 0;  // slot 46
  virtual void ListLinks(WideText16* out, WideText16 a, WideText16 b, WideText16 c, int32_t n) = 0;  // slot 47
  virtual void ListDirectory(WideText16* out, WideText16 a, WideText16 b, WideText16 c, int16_t n) = 0;  // 48
  virtual void ListItems(WideText16* out, WideText16 a, WideText16 b, WideText16 c, int32_t n) = 0;  // slot 49
  // One line per item (CR LF between lines, TAB between fields; field 4 is the
  // item's array dimension).
  virtual void ListItemsOfFile(WideText16* out, WideText16 file, int32_t n) = 0;  // slot 50
  virtual int32_t Read(WideText16 file, int32_t record, int32_t zero, int32_t mode) = 0;  // slot 51
  virtual int32_t ReadLast(WideText16 file, WideText16 key, int32_t mode) = 0;     // slot 52
  virtual int32_t ReadPrevious(WideText16 file, WideText16 key, int32_t mode) = 0;  // slot 53
  virtual int32_t ReadFirst(WideText16 file, WideText16 key, int32_t mode) = 0;    // slot 54
  virtual int32_t ReadSeek(WideText16 file, WideText16 key, intptr_t value, int32_t option, int32_t mode) = 0;  // 55
  virtual int32_t ReadNext(WideText16 file, WideText16 key, int32_t mode) = 0;     // slot 56
  virtual void SetMode(int32_t* inOut, WideText16 a, int32_t b, int32_t c) = 0;    // slot 57
  virtual int32_t Modify(WideText16 file, int32_t zero1, int32_t zero2, int32_t mode) = 0;  // slot 58
  virtual void RecordCount(int64_t* out, const void* reserved, int32_t one) = 0;  // slot 59
  virtual void RecordNumber(int64_t* out, const void* reserved) = 0;               // slot 60
  virtual void SetRecordNumber(int64_t* out, int64_t record) = 0;                  // slot 61
  virtual int64_t Open(WideText16 file, const void* reserved, int32_t two) = 0;    // slot 62
  // Non-zero when the analysis opened.
  virtual int32_t OpenAnalysis(WideText16 path, WideText16 password) = 0;          // slot 63
  virtual int64_t SetPassword(WideText16 file, WideText16 password) = 0;           // slot 64
  virtual int32_t Position(WideText16 file, WideText16 key, int32_t position, int32_t mode) = 0;  // slot 65
  virtual int32_t Previous(WideText16 file, WideText16 key, int32_t mode) = 0;     // slot 66
  virtual int32_t First(WideText16 file, WideText16 key, int32_t mode) = 0;        // slot 67
  virtual int32_t Cross(WideText16 file, int32_t zero1, int32_t zero2, int32_t mode) = 0;  // slot 68
  virtual int32_t Reset(WideText16 file, WideText16 items) = 0;                    // slot 69
  virtual int32_t Seek(WideText16 file, WideText16 key, intptr_t value, int32_t option, int32_t mode) = 0;  // 70
  virtual int32_t Back(WideText16 file, WideText16 key, int32_t count, int32_t zero, int32_t mode) = 0;  // 71
  virtual void GetItem(WideText16* out, WideText16 file, int16_t item, int32_t minusOne, const void* reserved) = 0;  // 72
  virtual int64_t Reindex(WideText16 a, WideText16 b, WideText16 c, int16_t n, int32_t zero) = 0;  // slot 73
  virtual int32_t RestorePosition(int32_t position, int32_t mode) = 0;             // slot 74
  virtual void SavePosition(int32_t* out, WideText16 file, const void* reserved) = 0;  // slot 75
  virtual int64_t SubstituteDirectory(WideText16 a, WideText16 b) = 0;             // slot 76
  virtual int32_t Next(WideText16 file, WideText16 key, int32_t mode) = 0;         // slot 77
  virtual int32_t Delete(WideText16 file, int32_t zero1, int32_t zero2) = 0;       // slot 78
  virtual int32_t SortView(WideText16 view, WideText16 sort) = 0;                  // slot 79
  virtual void Found(int32_t* out, const void* reserved) = 0;                      // slot 80
  virtual void CheckIndex(int32_t* out, WideText16 a, WideText16 b, int32_t zero) = 0;  // slot 81
  virtual void Version(int32_t* out, WideText16 file) = 0;                         // slot 82
  virtual int32_t ToItem(WideText16 file, int16_t item, int32_t minusOne, int32_t zero, WideText16 value) = 0;  // 83
  virtual int32_t ViewToFile(WideText16 view) = 0;                                 // slot 84
  virtual int64_t DescribeKey(WideText16 a, WideText16 b, WideText16 c, int32_t n) = 0;  // slot 85
  virtual int64_t DescribeFile(WideText16 a, WideText16 b, WideText16 c) = 0;     // slot 86
  virtual int64_t DescribeItem(WideText16 a, WideText16 b, int16_t n) = 0;         // slot 87
  virtual void DeletedCount(int64_t* out, const void* reserved) = 0;               // slot 88
  virtual int32_t Attach() = 0;                                                    // slot 89

 protected:
  ~IWideDatabaseContext() = default;
};

// Fixed option values the LE_ functions pass (their meaning is the context's).
inline constexpr int32_t kDbModeDefault = 128;
inline constexpr int32_t kDbModeLock = 32;
inline constexpr int32_t kDbModeNoLock = 8;
inline constexpr int32_t kDbModeSeekRead = 4096;
inline constexpr int32_t kDbModePosition = 1041;
inline constexpr int32_t kDbModeRestore = 4;
inline constexpr int32_t kDbOptionWhole = -1;
inline constexpr int32_t kDbLastErrorKind = 2000;
inline constexpr int32_t kDbIntegrityKind = 2023;
inline constexpr int32_t kDbMemoOff = 1000;
inline constexpr int32_t kDbMemoOn = 1001;
inline constexpr int32_t kDbMemoQuery = 1002;
inline constexpr int32_t kDbModePerso = 1020;
inline constexpr int32_t kDbModeAutoValue = 1021;
inline constexpr int32_t kDbModeAuto = 1030;
inline constexpr int32_t kDbModeQuery = 1031;
inline constexpr int32_t kDbItemListSize = 128;
inline constexpr int32_t kDbLinkListSize = 256;
inline constexpr int32_t kDbPositionFileBytes = 256;
inline constexpr int32_t kDbOpenMode = 2;

}  // namespace qz::le
