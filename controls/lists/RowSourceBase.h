#pragma once
// CRowSourceBase: fills a control's rows from a bound data source and writes changed
// rows back. The source is a data file of the host database (through the host's
// database context) or memory content (a language variable found by name through the
// client's execution context). The row source never owns rows: it hands each record
// or element to its client (IRowSourceClient) as a value array.
//
// Errors are numbered CXErrors written into the caller's error object; nothing is
// thrown out of a row source. A missing data context makes every position operation
// answer its neutral value (0 or -1).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/framework/binding/BindingPath.h"
#include "controls/lists/LookupCache.h"
#include "controls/lists/RowSourceClient.h"
#include "controls/lists/RowSourceHost.h"
#include "foundation/errors/XError.h"

namespace qz {

class CInlineValueArray;
class CKeyedContentEnumerator;
class CContentEnumerator;

// Error codes of the data context that the row sources pass on.
inline constexpr int32_t kContextLastErrorKind = 2000;
inline constexpr int32_t kContextEndOfBrowse = 70019;  // also "nothing there" on a first read
inline constexpr int32_t kContextPositionGone = 70018;
inline constexpr int32_t kContextRecordRemoved = 70100;
// The codes a first read copies into the caller's error object.
inline constexpr int32_t kFirstReadErrorCodes[] = {70034, 70021, 70052, 70007, 70199, 70311, 73001, 70202};
// The codes a following read copies.
inline constexpr int32_t kNextReadErrorCodes[] = {70034, 70199, 70019};

// True when the code is one of the list.
template <size_t N>
bool IsCodeListed(const int32_t (&codes)[N], int32_t code) {
  for (const int32_t listed : codes) {
    if (listed == code) return true;
  }
  return false;
}

// Read options.
inline constexpr int32_t kReadPlain = 128;
inline constexpr int32_t kReadFlag8192 = 0x2000;
inline constexpr int32_t kReadFlag400000 = 0x400000;
inline constexpr int32_t kReadLastOptions = 0x2080;
inline constexpr int32_t kSeekOptions = 4096;

// Restore modes and flags.
inline constexpr int32_t kRestoreCurrent = 2;
inline constexpr int32_t kRestoreFree = 4;
inline constexpr int32_t kRestoreBrowse = 8;
inline constexpr int32_t kRestoreWithoutBrowse = 0x4000;
inline constexpr int32_t kRestoreForceBrowse = 0x2000;
inline constexpr int32_t kRestoreIfValid = 8;

// Open flags.
inline constexpr int32_t kOpenDeclareOption = 8;    // bit 3: the declaration's option flag
inline constexpr int32_t kOpenKeepPosition = 0x80;  // bit 7

// Errors raised here.
inline constexpr int32_t kMsgContentNotFound = 5842;
// The text a value takes when its item could not be read: kUnreadableValue, shared
// with data binding (BindingPath.h).

class CSourceDeclaration final : public ISourceDeclaration {
 public:
  CSourceDeclaration(const char16_t* file, const char16_t* item, int32_t openFlags, int32_t writeCapabilities,
                     int64_t extra = 0)
      : m_pFile(file ? file : u""),
        m_pItem(item ? item : u""),
        m_nOption((openFlags & kOpenDeclareOption) ? 1 : 0),
        m_nWrite(writeCapabilities ? 8192 : 0),
        m_nExtra(extra) {}

  int32_t GetModuleNumber() override { return 31; }
  const char16_t* GetFileName() override { return m_pFile; }
  int32_t GetOptionFlag() override { return m_nOption; }
  int32_t GetWriteOption() override { return m_nWrite; }
  const char16_t* GetItemName() override { return m_pItem; }
  int32_t GetKind() override { return 128; }
  int64_t GetExtra() override { return m_nExtra; }

 private:
  const char16_t* m_pFile;
  const char16_t* m_pItem;
  int32_t m_nOption;
  int32_t m_nWrite;
  int64_t m_nExtra;
};

// A tree level left for a deeper one, given back when the traversal comes up again.
struct CLinkLevel {
  int64_t m_nParentRow = -1;
  int64_t m_nRowsAtLevel = 0;
  int32_t m_nPosition = -1;  // the level's file position saved before the deeper filter
  std::unique_ptr<CLookupCacheCursor> m_pCursor;
  std::u16string m_sPath;
  // The key of the level given back, and whether its file was filtered on it.
  CValue m_vKey;
  bool m_bFiltered = false;
};

// The state of a depth-first reading of a tree's levels (kept between batches when
// the first fill pauses at its limit).
struct CLinkWalk {
  int32_t m_nLevel = 0;
  int32_t m_nLevelCount = 0;
  int64_t m_nRowsRead = 0;
  int64_t m_nRowsAtLevel = 0;
  int64_t m_nLimit = 0;
  int64_t m_nParentRow = -1;
  int32_t m_bRecursive = 0;
  int32_t m_nFlags = 0;
  std::u16string m_sPath;
  std::vector<CLinkLevel> m_aStack;
  // The current level's key (its filter) and whether the level has a filter; the
  // files filtered by the traversal, freed of their filters when it ends.
  CValue m_vKey;
  bool m_bFiltered = false;
  std::vector<std::pair<std::u16string, std::u16string>> m_aFiltered;
  // Where the paused traversal stood in the current level's file.
  int32_t m_nPausePosition = -1;
};

class CRowSourceBase {
 public:
  CRowSourceBase() = default;
  virtual ~CRowSourceBase();
  CRowSourceBase(const CRowSourceBase&) = delete;
  CRowSourceBase& operator=(const CRowSourceBase&) = delete;

  // Virtual operations, in slot order.
  // 0: 0 when the names were taken; for a memory-content client its IsMemoryContent
  // answer, and nothing changes.
  virtual int32_t SetSource(const char16_t* fileName, const char16_t* itemName);
  virtual const char16_t* GetFileName();                            // 1
  virtual const char16_t* GetItemName();                            // 2 (may be null)
  virtual int32_t SaveCurrentPosition(bool withoutItem);            // 3: -1 when it fails
  virtual void ReadItemValue(CValue& value, const char16_t* item);  // 4
  virtual bool ReadFirstAsRow(int32_t flags, CXError* error);       // 5
  virtual bool ReadNextAsRow(CXError* error);                       // 6
  virtual void OnReadFailed() {}                                    // 7
  virtual bool HasRowFilter() { return false; }                     // 8
  // 9: filters an element of memory content; 0 takes it (*element may have been
  // replaced by a later one), any other answer ends the fill (2: with failure).
  virtual int32_t ApplyRowFilter(CContentEnumerator* plain, CKeyedContentEnumerator* keyed,
                                 IHostContentElement** element, CXError* error);
  // 10 and 11: the first (next) record or element of the current tree level under
  // the parent row, added as a node unless flags has 8; *row is the new row (the
  // parent row when no node was added). True when one was read.
  virtual bool ReadFirstLinked(int32_t flags, int64_t parentRow, int64_t* row, CXError* error);
  virtual bool ReadNextLinked(int32_t flags, int64_t parentRow, int64_t* row, CXError* error);
  virtual void SetBatchSize(int32_t /*rows*/) {}  // 12
  // 13: lets the client name the item of its tree column for the level; *flag 0
  // when the level's rows only lead to the next level.
  virtual void NameLevelItem(int32_t /*level*/, int32_t* flag) { *flag = 1; }

  // Opens the source and fills the client (see the open flags): 1 when the source is
  // open and, for a file, every record up to the client's maximum was read.
  [[nodiscard]] int32_t Open(IRowSourceClient* client, int32_t flags, IHostRecordContext* context, CXError* error);
  // Takes one reference on the new context and drops the one on the old.
  void SetDataContext(IHostRecordContext* context);
  IHostRecordContext* GetDataContext() const { return m_pDataContext; }
  bool IsOpen() const { return m_bOpen != 0; }
  void SetReadAheadHint(int32_t rows) { m_nReadAheadHint = rows; }
  void SetInRefresh(bool on) { m_bInRefresh = on ? 1 : 0; }
  const std::u16string& GetContentName() const { return m_sContentName; }
  bool IsKeyedContent() const { return m_bKeyedContent != 0; }

  // Reading records: 1 when positioned on a record.
  [[nodiscard]] int32_t ReadFirst(int32_t flags, CXError* error);
  [[nodiscard]] int32_t ReadNext(CXError* error);
  // Every record into the client: the first plus at most GetMaxRows more (callers
  // rely on that one extra record to tell that the file holds more than the
  // maximum). 0 only when the first read failed with an error in the error object.
  [[nodiscard]] int32_t ReadAll(CXError* error);

  // Positions.
  bool SavePosition(int32_t* position, const char16_t* file, const char16_t* item);
  void FreePosition(int32_t position);
  int32_t RestorePosition(int32_t position, int32_t mode, int32_t flags);
  int32_t CopyPosition(int32_t* out, int32_t position);
  int32_t SavePositionForRow();
  int32_t SamePosition(int32_t a, int32_t b);
  int64_t RecordCount(const char16_t* file);
  bool IsFileFiltered();

  // Writing rows back. Each answers 1 when done or when there was nothing to do (row
  // -1, closed source, a client that does not allow it), 0 when a write failed (the
  // reason in the error object).
  [[nodiscard]] int32_t WriteBackRow(int64_t row, CXError* error);
  [[nodiscard]] int32_t InsertRow(int64_t row, CXError* error);
  [[nodiscard]] int32_t DeleteRow(int64_t row, CXError* error);
  int32_t RestoreRowPosition(int64_t row);

  // Memory content.
  IHostContent* ResolveContent(const char16_t* name, CXError* error);
  int32_t OpenMemoryContent(const char16_t* name, CXError* error);
  int32_t ReadContent(IHostContent* content, CXError* error);
  int32_t ReadKeyedContent(IHostContent* content, CXError* error);
  int32_t AddElementAsRow(IHostContentElement* element, CXError* error, bool keep);

  // Tree levels (RowSourceLinkedTree.cpp): the depth-first reading of a tree-view
  // table's levels through its link description. 1 when the fill succeeded, also
  // when it paused at its limit (m_pLinkWalk then keeps the state).
  [[nodiscard]] int32_t ReadLinkedTree(int32_t copyFlag, CXError* error);
  // Continues a paused traversal for `rows` more rows: 1 when it paused again, 0 when
  // it finished, failed or reached the client's maximum (310123 shown).
  int32_t ContinueLinkedTree(int64_t rows, CXError* error);
  bool HasLinkWalk() const { return m_pLinkWalk != nullptr; }
  // Switches the source to a level of the client's linked levels (RowSourceLevels.cpp):
  // the link is given the level's source name, and the level's file and order item
  // become the source's names. False when the client has no such level.
  bool SwitchToLevel(int32_t level);
  void FreeLinkWalk();
  CLookupCacheManager& Caches() { return m_oCaches; }
  const char16_t* GetControlName() const;

  // Error 310123 with the count under the mask "999 999 999 999 999".
  static void ReportRowLimit(CXError* error, int64_t count);
  static const char16_t* DataContextErrorText(IHostRecordContext* context);
  static bool IsRangeItemType(IHostRecordContext* context, const char16_t* file, const char16_t* item);
  // The read options of first and last reads for the caller's flags.
  static int32_t ReadOptions(int32_t flags);

 protected:
  int32_t OpenSource(IRowSourceClient* client, int32_t flags, IHostRecordContext* context, CXError* error);
  // The last error code of the data context (read and so cleared).
  int32_t TakeLastError();
  // The data context's error object into the caller's (when given).
  void CopyContextError(CXError* error);
  // 1 when the data context has no current record for the file.
  bool IsOutNow(const char16_t* file);
  // The shared body of ReadContent and the keyed reading.
  int32_t ReadElements(CContentEnumerator* plain, CKeyedContentEnumerator* keyed, IHostContent* content,
                       CXError* error);
  // The current record as a new row in the values (reset by the client).
  bool AddCurrentRecord(CInlineValueArray& values);
  // Reads one record (first or next) and adds it.
  bool ReadAsRow(bool first, int32_t flags, CInlineValueArray& values, CXError* error);
  // Writes the row's values into an element of the memory content, inside the
  // client's element binding: 1 written, else 0.
  int32_t WriteIntoElement(int64_t row, IHostContentElement* element, CXError* error);

  // Tree levels.
  int32_t TraverseTree(CLinkWalk& state, int32_t* paused, int32_t* position, CXError* error);
  int32_t TraverseInit(CLinkWalk& state, int32_t* position, CXError* error);
  int32_t ReadLevelRecord(CLinkWalk& state, int64_t* row, CXError* error);
  int32_t DescendLevel(CLinkWalk& state, int64_t parentRow, CXError* error);
  void AscendLevel(CLinkWalk& state);
  int32_t OpenLevel(CLinkWalk& state, int32_t level, const CValue& key, CLinkLevel& saved, std::u16string& path,
                    CXError* error);
  int32_t LevelNames(CLinkWalk& state, int32_t level);
  bool FormatLevelPath(CLinkWalk& state, int32_t level, std::u16string& path);
  void FreeLinkLevels(CLinkWalk& state);
  // The level's names (level 0 for a recursive link); false when it does not exist.
  bool NamesOf(int32_t level, std::u16string* file, std::u16string* order,
               std::u16string* display, std::u16string* link, std::u16string* parent);
  // Filters the level's file on its link item from the key to the key.
  bool FilterLevel(CLinkWalk& state, const std::u16string& file, const std::u16string& item, const CValue& key,
                   CXError* error);
  // Memory content: the current cache element read as a node; files: the current
  // record. The node under the parent unless flags has 8.
  bool AddLinkedElement(IHostContentElement* element, int32_t flags, int64_t parentRow, int64_t* row,
                        CXError* error);
  bool AddLinkedRecord(int32_t flags, int64_t parentRow, int64_t* row);
  bool AddLinkedRow(CInlineValueArray& values, int64_t parentRow, int32_t position, IHostContentElement* element,
                    int64_t* row);
  // A linked fill may pause at the first page (the list: not for an AJAX request
  // while the host asks for whole fills).
  virtual bool MayPauseLinkedFill() { return true; }
  // The traversal ended with the state kept or not: the names and filters it set.
  void EndLinkedFill(CLinkWalk& state, bool kept);

  IRowSourceClient* m_pClient = nullptr;
  int32_t m_bOpen = 0;
  IHostRecordContext* m_pDataContext = nullptr;
  std::u16string m_sContentName;
  int32_t m_bKeyedContent = 0;
  int32_t m_nReadAheadHint = 0;
  int32_t m_nBatchSize = 1;
  int32_t m_bInRefresh = 0;
  std::u16string m_sFileName;
  std::u16string m_sItemName;
  CXError m_oError;
  std::unique_ptr<CLinkWalk> m_pLinkWalk;
  CLookupCacheManager m_oCaches;
  // The names the source had before a linked fill changed them level by level.
  std::u16string m_sFileBeforeWalk;
  std::u16string m_sItemBeforeWalk;
};

}  // namespace qz
