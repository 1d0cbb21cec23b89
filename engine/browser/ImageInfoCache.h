#pragma once
// The image-information cache. Browser scripts of image controls describe each image
// they measured (a JSON text) under a 20-byte image key; the cache keeps these
// descriptions in a data file of the host's database so that the next page showing the
// image sends the description along at once.
//
// CImageInfoCache is the store of a page-engine manager (the manager owns it and hands
// it the manager's browser services, through which it reaches the host); each page
// owns a CImageInfoPageClient that collects the keys of its images and writes their
// descriptions as one JSON object; the host makes accessors (CImageInfoAccessor) that
// store new descriptions. Only keys a page has shown are stored, and only texts that
// are exactly one JSON value (they are written unquoted into answers). The set of keys
// survives between requests through a hook registered with the request.
//
// Threads: requests of several threads share the store; its users, context, request
// object, report flag and key set are touched only under its lock. The database context
// is one object for all handles and is not safe for concurrent calls, so every call into
// it (opening, reading, writing and closing an alias) runs under the lock as well; errors
// reach the caller's context after the lock is released.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "foundation/containers/SortedRecordSet.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/DateTime.h"
#include "foundation/values/Value.h"

namespace qz {

class CByteBuffer;
class IBrowserServices;
class CXError;
class IImageInfoDatabase;
class IImageInfoItem;
class IRequestStorageObject;
struct CHostValueAnswer;

inline constexpr int32_t kImageKeySize = 20;
// Records older than this are rewritten with the present time when read.
inline constexpr int32_t kImageInfoRefreshDays = 15;
// The caller gave no absolute directory for the data file ("no source path given").

// The caller's context of a store operation.
class IImageInfoCaller {
 public:
  // Operation 1: receives an error of the store (at most one until re-armed).
  virtual void ReportError(const CXError& error) = 0;
  // The directory of the data file (the text of its first operation's object). The
  // store opens no data file without an absolute directory (errors::kErrNoSourcePath): a
  // relative one would be taken from the process's current directory.
  virtual void GetDirectory(CRefString& out) = 0;

 protected:
  ~IImageInfoCaller() = default;
};

// The object registered with the request (kind 2): the host keeps the store's key set
// between requests through it. Operations in slot order.
class IRequestHook {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual int32_t Answer1() = 0;
  // The key set: count (32-bit little-endian), then 20 bytes per key.
  virtual void SaveKeys(CByteBuffer& out) = 0;
  virtual void LoadKeys(const uint8_t* bytes, int32_t size) = 0;
  // Releases a text the hook handed out; out = 1.
  virtual void ReleaseText(const char16_t* text, int32_t& out) = 0;
  // "klimageinfocache" (this operation has two places).
  virtual void GetStorageName(const char16_t*& out) = 0;
  virtual void GetStorageName2(const char16_t*& out) = 0;
  // Whether the page-engine manager exists.
  virtual bool IsAvailable() = 0;

 protected:
  ~IRequestHook() = default;
};

// One open alias of the data file: its three item handles and its state.
class CImageInfoHandle {
 public:
  enum State : int32_t { kNotTried = 0, kOpen = 1, kFailed = 2 };
  CImageInfoHandle() = default;
  CImageInfoHandle(const CImageInfoHandle&) = delete;
  CImageInfoHandle& operator=(const CImageInfoHandle&) = delete;

  IImageInfoItem* apItems[3] = {};  // "ID_1", "JSON_1", "ACCES15J_1"
  CRefString sAlias;
  int32_t nState = kNotTried;
};

class CImageInfoAccessor;

class CImageInfoCache {
 public:
  // The services of the store's manager: the host's database, the current request.
  explicit CImageInfoCache(IBrowserServices& services);
  CImageInfoCache(const CImageInfoCache&) = delete;
  CImageInfoCache& operator=(const CImageInfoCache&) = delete;
  virtual ~CImageInfoCache();

  // A new accessor (one reference for the caller).
  virtual CImageInfoAccessor* CreateAccessor(IImageInfoCaller* caller);

  // Opens the handle's alias on first use: true when it is open.
  [[nodiscard]] bool EnsureOpen(CImageInfoHandle& handle, IImageInfoCaller* caller);
  void CloseForHandle(CImageInfoHandle& handle);
  // The key joins the store's key set (registering the request hook first when the set
  // is empty).
  void AddStoreKey(const uint8_t* key, IImageInfoCaller* caller);
  // Stores a description when the key is in the store's key set and the text is one
  // JSON value; false when nothing was stored.
  [[nodiscard]] bool WriteEntry(const uint8_t* key, const char* json, int32_t jsonLength, const CDateTime& stamp,
                                CImageInfoHandle& handle, IImageInfoCaller* caller);
  // Reads the description of a key (a narrow text that is one JSON value); refreshes
  // the record's time when it is at least 15 days old. 0 found, 1 not found, 2 error.
  int32_t ReadEntry(const uint8_t* key, CImageInfoHandle& handle, CRefBuffer& json, CXError& error);

  // The key set through the request hook: SaveKeys writes it (count, then the keys in
  // order) and empties it; LoadKeys adds back the keys of a block of exactly 4 + 20·n
  // bytes and ignores any other block.
  void SaveKeys(CByteBuffer& out);
  void LoadKeys(const uint8_t* bytes, int32_t size);

  // Reports the error to the caller when the store's report flag is set, clearing it.
  void ReportOnce(const CXError& error, IImageInfoCaller* caller);

  // For tests and diagnostics.
  int32_t GetUserCount();
  int32_t GetKeyCount();
  bool HasKey(const uint8_t* key);

 private:
  [[nodiscard]] bool OpenForHandle(CImageInfoHandle& handle, IImageInfoCaller* caller, CXError& error);
  [[nodiscard]] bool OpenOrCreateFile(IImageInfoDatabase& context, const char16_t* alias, CXError& error);
  // Under the lock.
  bool RegisterRequestHookLocked();
  int32_t FindRecord(IImageInfoDatabase& context, CImageInfoHandle& handle, const uint8_t* key, CXError& error);
  // The context while the handle is open (the handle keeps the file open).
  IImageInfoDatabase* Context();

  IBrowserServices& m_services;
  std::recursive_mutex m_oLock;
  IImageInfoDatabase* m_pContext = nullptr;
  IRequestStorageObject* m_pRequestObject = nullptr;
  int32_t m_nUsers = 0;
  bool m_bReport = true;
  std::optional<CSortedRecordSet> m_oKeys;
};

// The image keys of one page and their descriptions for the page's answers.
class CImageInfoPageClient {
 public:
  // The store and the page's caller context (may be null: nothing is reported).
  CImageInfoPageClient(CImageInfoCache* cache, IImageInfoCaller* caller);
  CImageInfoPageClient(const CImageInfoPageClient&) = delete;
  CImageInfoPageClient& operator=(const CImageInfoPageClient&) = delete;
  // Closes the page's handle.
  virtual ~CImageInfoPageClient();

  // The page shows the image of that key.
  virtual void AddImageKey(const uint8_t* key, IImageInfoCaller* caller);
  // "{" then "<40 hex digits>":<description> for each of the page's keys with a record,
  // "}" into the answer (bit 0 of its flags): true. Without an open handle or when
  // reading failed: the text "{}", the two low flag bits, false. The page's keys are
  // emptied either way once read.
  virtual bool WriteImageInfoJson(CHostValueAnswer& answer, int32_t option);

  int32_t GetKeyCount() const { return m_oKeys->Count(); }
  const CImageInfoHandle& GetHandle() const { return m_oHandle; }

 private:
  CImageInfoCache* m_pCache;
  IImageInfoCaller* m_pCaller;
  CImageInfoHandle m_oHandle;
  std::optional<CSortedRecordSet> m_oKeys;
};

// Stores descriptions for the host; reference counted.
class CImageInfoAccessor {
 public:
  // The time stamp of what it stores is the time of its creation (UTC).
  CImageInfoAccessor(CImageInfoCache& cache, IImageInfoCaller* caller);
  CImageInfoAccessor(const CImageInfoAccessor&) = delete;
  CImageInfoAccessor& operator=(const CImageInfoAccessor&) = delete;

  void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
  // At zero the accessor's handle is closed and the accessor deleted.
  void Release();
  // Stores the description (UTF-8) of the 20-byte key; false when nothing was stored
  // (key not shown by any page, text not one JSON value, data file not open, error).
  [[nodiscard]] bool StoreImageInfo(const uint8_t* key, const char* json, IImageInfoCaller* caller);

 private:
  ~CImageInfoAccessor();

  std::atomic<int32_t> m_nRefCount{1};
  CImageInfoCache& m_cache;
  CImageInfoHandle m_oHandle;
  CDateTime m_oCreated;
};

// The key as 40 upper-case hexadecimal digits (and a terminator).
void FormatImageKey(const uint8_t* key, char (&out)[2 * kImageKeySize + 1]);

}  // namespace qz
