/*
 * Keeps JSON texts about images in a data file, found by a fixed-size binary key, and hands a page
 * the entries for the keys it used. A page client adds keys through AddImageKey, which also puts
 * them in the cache's shared key store; an accessor can then write an entry only for a key in that
 * store, and WriteImageInfoJson reads the entries back as one JSON object. Client and accessor
 * each own a handle with its own alias, while all open handles share one database context, counted
 * by m_nUsers and used under the recursive lock. On AJAX requests a hook lets the host save the
 * key store and load it back.
 */
#include "engine/browser/ImageInfoCache.h"

#include <cstring>
#include <limits>
#include <new>

#include "controls/framework/browser/BrowserServices.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/browser/ImageInfoDatabase.h"
#include "engine/browser/JsonCheck.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/files/PathBuffer.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/time/Clock.h"
#include "foundation/time/Date.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace {

constexpr char16_t kImageInfoSourceName[] = u"klimageinfocache";
constexpr char16_t kImageInfoFileName[] = u".klimageinfocache";
constexpr char16_t kImageInfoAliasPrefix[] = u"__ImageInformationsCache__";

// The data file's structure, with the identifiers that name it for the host.
constexpr CImageInfoItemDef kImageInfoItems[] = {
    {u"ID_1", 23, kImageKeySize, 2061, "6A0C2F8E4B1D47C39E5A1B7D2C8F3E01"},
    {u"JSON_1", 2, 100, 2060, "6A0C2F8E4B1D47C39E5A1B7D2C8F3E02"},
    {u"ACCES15J_1", 24, 8, 2062, "6A0C2F8E4B1D47C39E5A1B7D2C8F3E03"},
};
constexpr const char* kImageInfoSourceIdentifier = "6A0C2F8E4B1D47C39E5A1B7D2C8F3E00";
// Positions in kImageInfoItems, and so also in a handle's apItems, which OpenForHandle fills in
// the same order. Reordering the table means changing these as well.
constexpr int32_t kItemKey = 0;
constexpr int32_t kItemJson = 1;
constexpr int32_t kItemStamp = 2;

// Settings of an alias from which the path of a new data file is made.
constexpr int32_t kSettingFolder = 2;
constexpr int32_t kSettingName = 1;
constexpr int32_t kSettingExtension = 89;

// Bytes in front of the saved keys; they hold the number of keys, lowest byte first.
constexpr int32_t kKeyBlockHeader = 4;

// A directory the data file may be made in: an absolute path (never one taken from the
// process's current directory).
bool IsAbsoluteDirectory(const char16_t* directory) { return directory && directory[0] == u'/'; }

// Shared by all caches of the process, so that two handles do not get the same alias until the
// counter has gone round.
std::atomic<uint32_t> g_imageInfoAliasCounter{0};

// Compares keys byte by byte as unsigned values. The key sets and every FindSorted call must use
// this same order, or a look-up misses keys that are there.
int CompareImageKeys(const void* a, const void* b) { return std::memcmp(a, b, kImageKeySize); }

void CurrentUtcTime(CDateTime& out) {
  CSystemTime now{};
  GetClock().GetUtcTime(now);
  out.SetFromSystemTime(now);
}

// The date of a date-time value; false for any other value.
bool StampDateOf(const CValue& value, CDate& out) {
  if (value.GetTypeCode() != kTypeDateTime) return false;
  uint32_t word = 0;
  // The first 32 bits of the payload hold the date: year in the upper 16 bits, then a byte each
  // for month and day. 0x07E8030F is 2024, 3, 15.
  std::memcpy(&word, value.GetPayload(), sizeof word);
  out = CDate(static_cast<int>(word >> 16), static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word & 0xFF));
  return true;
}

// Collects the error of one store operation and hands it to the caller's context when
// the operation ends, at most once until the store's report flag is set again.
class CScopedErrorReporter {
 public:
  CScopedErrorReporter(CImageInfoCache& cache, IImageInfoCaller* caller) : m_cache(cache), m_pCaller(caller) {}
  CScopedErrorReporter(const CScopedErrorReporter&) = delete;
  CScopedErrorReporter& operator=(const CScopedErrorReporter&) = delete;
  // Reports from the destructor, so that every return path of an operation is covered. What the
  // caller's context throws is swallowed, because an exception leaving a destructor would end the
  // process.
  ~CScopedErrorReporter() {
    if (m_bCancel || m_oError.IsCleared()) return;
    try {
      m_cache.ReportOnce(m_oError, m_pCaller);
    } catch (...) {
    }
  }
  CXError& Error() { return m_oError; }
  void Cancel() { m_bCancel = true; }

 private:
  CImageInfoCache& m_cache;
  IImageInfoCaller* m_pCaller;
  CXError m_oError;
  bool m_bCancel = false;
};

}  // namespace

// Writes two upper-case hexadecimal digits per byte, the high half first: the bytes 0x0A, 0xF3
// become "0AF3". The key must have kImageKeySize bytes; the array type ensures room for the
// closing zero.
void FormatImageKey(const uint8_t* key, char (&out)[2 * kImageKeySize + 1]) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int32_t i = 0; i < kImageKeySize; ++i) {
    out[2 * i] = kDigits[key[i] >> 4];
    out[2 * i + 1] = kDigits[key[i] & 0xF];
  }
  out[2 * kImageKeySize] = '\0';
}

// --- The request hook ---

namespace {

// Gives the host access to the key store. It holds the services and not the cache, and asks for
// the cache at each call, so it copes with a cache that is no longer there. Exceptions from saving
// and loading stop here and do not reach the host.
class CImageInfoRequestHook final : public IRequestHook {
 public:
  explicit CImageInfoRequestHook(IBrowserServices& services) : m_services(services) {}
  void AddRef() override { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
  void Release() override {
    // Acquire-release order makes the work of the other holders visible to the one that deletes.
    // The private destructor leaves Release as the only way to end the object.
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int32_t Answer1() override { return 1; }
  void SaveKeys(CByteBuffer& out) override {
    try {
      if (CImageInfoCache* cache = m_services.GetImageInfoCache()) {
        cache->SaveKeys(out);
        return;
      }
      // Without a cache the host gets an empty block, which LoadKeys would ignore as too short.
      out.Resize(0);
    } catch (...) {
    }
  }
  void LoadKeys(const uint8_t* bytes, int32_t size) override {
    try {
      if (CImageInfoCache* cache = m_services.GetImageInfoCache()) cache->LoadKeys(bytes, size);
    } catch (...) {
    }
  }
  // The names handed out are the module's constants: nothing to free.
  void ReleaseText(const char16_t* /*text*/, int32_t& out) override { out = 1; }
  void GetStorageName(const char16_t*& out) override { out = kImageInfoSourceName; }
  void GetStorageName2(const char16_t*& out) override { out = kImageInfoSourceName; }
  bool IsAvailable() override { return m_services.HasPageEngine(); }

 private:
  ~CImageInfoRequestHook() = default;
  IBrowserServices& m_services;
  // Starts at 1 for the creator, which gives this reference up in RegisterRequestHookLocked.
  std::atomic<int32_t> m_nRefCount{1};
};

}  // namespace

// --- CImageInfoCache ---

CImageInfoCache::CImageInfoCache(IBrowserServices& services) : m_services(services) {
  m_oKeys.emplace(&CompareImageKeys);
}

CImageInfoCache::~CImageInfoCache() {
  if (m_pRequestObject) m_pRequestObject->Release();
  if (m_pContext) m_pContext->Release();
}

CImageInfoAccessor* CImageInfoCache::CreateAccessor(IImageInfoCaller* caller) {
  return new CImageInfoAccessor(*this, caller);
}

// Hands out the pointer without a reference. It stays valid for a caller whose handle is open,
// because that handle counts as a user and CloseForHandle drops the context only with the last
// user.
IImageInfoDatabase* CImageInfoCache::Context() {
  std::lock_guard<std::recursive_mutex> lock(m_oLock);
  return m_pContext;
}

void CImageInfoCache::ReportOnce(const CXError& error, IImageInfoCaller* caller) {
  bool report = false;
  {
    // The flag is read and cleared in one locked step, so that of two threads with an error only
    // one reports. The caller's context is called after this block has given up its lock.
    std::lock_guard<std::recursive_mutex> lock(m_oLock);
    report = m_bReport;
    m_bReport = false;
  }
  if (report && caller) caller->ReportError(error);
}

// Opens a handle at its first use. A failure is remembered in nState, so later calls return false
// at once and do not try the file again; an exception leaves the state as it was.
bool CImageInfoCache::EnsureOpen(CImageInfoHandle& handle, IImageInfoCaller* caller) {
  if (handle.nState == CImageInfoHandle::kOpen) return true;
  if (handle.nState == CImageInfoHandle::kFailed) return false;
  COwnedString alias;
  alias.Set(kImageInfoAliasPrefix);
  // The mask keeps the number from going negative when the counter passes the 32-bit signed range:
  // 0x80000000 becomes 0.
  alias.AppendInt(static_cast<int32_t>(g_imageInfoAliasCounter.fetch_add(1, std::memory_order_relaxed) &
                                       std::numeric_limits<int32_t>::max()));
  RequireRefOk(handle.sAlias.SetText(alias.GetText()));
  CScopedErrorReporter reporter(*this, caller);
  const bool open = OpenForHandle(handle, caller, reporter.Error());
  handle.nState = open ? CImageInfoHandle::kOpen : CImageInfoHandle::kFailed;
  return open;
}

bool CImageInfoCache::OpenForHandle(CImageInfoHandle& handle, IImageInfoCaller* caller, CXError& error) {
  IBrowserServices& services = m_services;
  IImageInfoDatabase* context = nullptr;
  // The context is one object for every handle: each call into it runs under the lock.
  std::lock_guard<std::recursive_mutex> lock(m_oLock);
  {
    // The first user builds the context, and its directory decides where the data file is sought.
    // Later users share that context and are not asked for a directory.
    if (m_nUsers == 0) {
      CRefString directory;
      if (caller) caller->GetDirectory(directory);
      if (!IsAbsoluteDirectory(directory.GetText())) {
        error.SetError(errors::kErrNoSourcePath);
        return false;
      }
      IImageInfoDatabase* made = services.CreateImageInfoDatabase(error);
      if (!made) return false;
      const CImageInfoSourceDef source{kImageInfoSourceName, kImageInfoFileName,      directory.GetText(),
                                       kImageInfoSourceIdentifier, kImageInfoItems, 3};
      // Until it is stored in m_pContext the new context belongs to this function, so a refusal
      // must release it here. The user count is not raised yet, and there is nothing else to undo.
      if (!made->DeclareAndPrepare(source, error)) {
        made->Release();
        return false;
      }
      m_pContext = made;
      m_pRequestObject = services.GetStorageObject();
    }
    // From here on every failure has to go through CloseForHandle, which takes this count back.
    ++m_nUsers;
    context = m_pContext;
  }
  bool open = false;
  try {
    const char16_t* alias = handle.sAlias.GetText();
    open = OpenOrCreateFile(*context, alias, error);
    // Stops at the first item that is missing. Those already fetched stay in apItems, where
    // CloseForHandle releases them.
    for (int32_t i = 0; open && i < 3; ++i) {
      handle.apItems[i] = context->GetItem(alias, kImageInfoItems[i].pszName);
      open = handle.apItems[i] != nullptr;
    }
  } catch (...) {
    // Locks m_oLock a second time on this thread, which works only because the mutex is recursive.
    CloseForHandle(handle);
    throw;
  }
  if (!open) CloseForHandle(handle);
  return open;
}

bool CImageInfoCache::OpenOrCreateFile(IImageInfoDatabase& context, const char16_t* alias, CXError& error) {
  if (!context.DeclareAlias(alias, kImageInfoSourceName, kImageInfoFileName, error)) return false;
  if (context.OpenFile(alias, error)) return true;
  // No file yet: make it where the alias's settings say, then open it.
  CRefString folder;
  CRefString name;
  CRefString extension;
  // All three settings are needed to compose the path; if one is missing, the database's last
  // error is passed on.
  if (!context.GetAliasSetting(alias, kSettingFolder, folder) || !context.GetAliasSetting(alias, kSettingName, name) ||
      !context.GetAliasSetting(alias, kSettingExtension, extension)) {
    context.GetLastError(error);
    return false;
  }
  if (!IsAbsoluteDirectory(folder.GetText())) {
    error.SetError(errors::kErrNoSourcePath);
    return false;
  }
  CPathBuffer path;
  if (path.Compose(folder.GetText(), name.GetText(), extension.GetText()) != 0) throw std::bad_alloc();
  // The failed first open is the normal case for a new file, so its error is dropped before
  // creating and must not reach the reporter.
  error.Clear();
  return context.CreateFile(alias, path.GetText(), error) && context.OpenFile(alias, error);
}

// Undoes one successful count of OpenForHandle, so it must run once for each: in the destructors
// for an open handle, or on the failure path. It leaves nState alone.
void CImageInfoCache::CloseForHandle(CImageInfoHandle& handle) {
  IImageInfoDatabase* release = nullptr;
  IRequestStorageObject* requestObject = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(m_oLock);
    // The items go before the alias is closed and before the context can be dropped. Nulling them
    // keeps a second release from happening.
    for (IImageInfoItem*& item : handle.apItems) {
      if (item) item->Release();
      item = nullptr;
    }
    if (m_pContext) m_pContext->CloseAlias(handle.sAlias.GetText());
    // The last user takes the context and the request object out of the cache, so that the next
    // OpenForHandle builds them anew.
    if (m_nUsers > 0 && --m_nUsers == 0) {
      release = m_pContext;
      requestObject = m_pRequestObject;
      m_pContext = nullptr;
      m_pRequestObject = nullptr;
    }
  }
  if (release) release->Release();
  if (requestObject) requestObject->Release();
}

// The caller must hold m_oLock. A store that already has keys, or a request that is not AJAX,
// needs no new hook and counts as success.
bool CImageInfoCache::RegisterRequestHookLocked() {
  IBrowserServices& services = m_services;
  if (m_oKeys->Count() != 0 || !services.IsAjaxRequest()) return true;
  auto* hook = new CImageInfoRequestHook(services);
  const bool accepted = services.RegisterRequestObject(kRequestObjectImageInfoHook, hook);
  // Gives up the creator's reference whatever the answer was; if registration kept none of its
  // own, the hook is deleted here.
  hook->Release();
  return accepted;
}

void CImageInfoCache::AddStoreKey(const uint8_t* key, IImageInfoCaller* /*caller*/) {
  std::lock_guard<std::recursive_mutex> lock(m_oLock);
  // Must come before Add: once the store has a key, RegisterRequestHookLocked takes the hook as
  // registered and does nothing.
  if (m_oKeys->Count() == 0) (void)RegisterRequestHookLocked();
  m_oKeys->Add(key);
}

// Looks the key up and makes its record the current one for the calls that follow. Answers 0 for
// found, 1 for no such key and 2 for a database error, which is then in error.
int32_t CImageInfoCache::FindRecord(IImageInfoDatabase& context, CImageInfoHandle& handle, const uint8_t* key,
                                    CXError& error) {
  if (context.Search(*handle.apItems[kItemKey], key)) return 0;
  if (!context.LastResultIsError()) return 1;
  context.GetLastError(error);
  return 2;
}

// Writes or replaces the entry of one key. It refuses keys that are not in the store and texts
// that are not a single JSON value, so the file is not touched for either.
bool CImageInfoCache::WriteEntry(const uint8_t* key, const char* json, int32_t jsonLength, const CDateTime& stamp,
                                 CImageInfoHandle& handle, IImageInfoCaller* caller) {
  {
    std::lock_guard<std::recursive_mutex> lock(m_oLock);
    (void)RegisterRequestHookLocked();
    // FindSorted needs the keys in order, so Normalise runs first. The hook is registered before
    // both, because the host brings saved keys back through it.
    m_oKeys->Normalise();
    if (m_oKeys->Records().FindSorted(key, &CompareImageKeys) < 0) return false;
  }
  if (jsonLength < 0 || !IsSingleJsonValue(json, static_cast<size_t>(jsonLength))) return false;
  IImageInfoDatabase* context = handle.nState == CImageInfoHandle::kOpen ? Context() : nullptr;
  if (!context) return false;

  CScopedErrorReporter reporter(*this, caller);
  // Released before the reporter hands its error to the caller.
  std::lock_guard<std::recursive_mutex> lock(m_oLock);
  const int32_t found = FindRecord(*context, handle, key, reporter.Error());
  if (found == 2) return false;
  CRefBuffer keyBytes;
  CRefBuffer text;
  // The record is built completely before the first item is assigned, so running out of memory
  // here leaves the data file's record unchanged.
  if (keyBytes.AssignBinary(key, kImageKeySize) != 0 || text.Assign(json, jsonLength) != 0) throw std::bad_alloc();
  CValue values[3];
  if (values[kItemKey].SetBinary(keyBytes) == 100 || values[kItemJson].SetBuffer(text) == 100 ||
      values[kItemStamp].SetDateTime(stamp) == 100) {
    throw std::bad_alloc();
  }
  for (int32_t i = 0; i < 3; ++i) {
    if (!context->AssignItem(*handle.apItems[i], values[i])) {
      context->GetLastError(reporter.Error());
      return false;
    }
  }
  // FindRecord has answered 0 or 1 by now: 1 adds a new record, 0 changes the one the search has
  // found.
  const bool written = found == 1 ? context->AddRecord(handle.sAlias.GetText())
                                  : context->ModifyRecord(handle.sAlias.GetText());
  if (!written) context->GetLastError(reporter.Error());
  return written;
}

// Answers as FindRecord does, with 2 also for a handle that is not open. A 0 with empty json means
// that the record exists but holds no usable text, and json can be filled even when the later
// stamp update answers 2.
int32_t CImageInfoCache::ReadEntry(const uint8_t* key, CImageInfoHandle& handle, CRefBuffer& json, CXError& error) {
  json.Empty();
  std::lock_guard<std::recursive_mutex> lock(m_oLock);
  IImageInfoDatabase* context = handle.nState == CImageInfoHandle::kOpen ? Context() : nullptr;
  if (!context) return 2;
  const int32_t found = FindRecord(*context, handle, key, error);
  if (found != 0) return found;
  CValue value;
  if (context->ReadItem(*handle.apItems[kItemJson], value) && CValue::IsNarrowTextType(value.GetTypeCode())) {
    CRefBuffer text;
    // A text that is not one JSON value never reaches an answer, whoever wrote it.
    if (value.GetBuffer(text) == 0 &&
        IsSingleJsonValue(text.GetText(), static_cast<size_t>(text.GetLength()))) {
      json = text;
    }
  }
  CValue stamp;
  CDate written;
  if (context->ReadItem(*handle.apItems[kItemStamp], stamp) && StampDateOf(stamp, written)) {
    CDateTime now;
    CurrentUtcTime(now);
    int32_t days = 0;
    // A stamp is renewed only after kImageInfoRefreshDays, so that reading an entry does not cost
    // a write each time. Only the stamp item is assigned before the record is modified.
    if (DaysBetween(now.m_date, written, days) && days >= kImageInfoRefreshDays) {
      CValue refreshed;
      if (refreshed.SetDateTime(now) == 100) throw std::bad_alloc();
      if (!context->AssignItem(*handle.apItems[kItemStamp], refreshed) ||
          !context->ModifyRecord(handle.sAlias.GetText())) {
        context->GetLastError(error);
        return 2;
      }
    }
  }
  return 0;
}

void CImageInfoCache::SaveKeys(CByteBuffer& out) {
  std::lock_guard<std::recursive_mutex> lock(m_oLock);
  m_oKeys->Normalise();
  const int32_t count = m_oKeys->Count();
  // Checks by division, so that the size computed on the next line cannot overflow int32_t.
  if (count > (std::numeric_limits<int32_t>::max() - kKeyBlockHeader) / kImageKeySize) throw std::bad_alloc();
  out.Resize(kKeyBlockHeader + count * kImageKeySize);
  uint8_t* data = out.GetData();
  const auto n = static_cast<uint32_t>(count);
  // Writes the count byte by byte, which makes the block independent of the machine's byte order:
  // 258 keys give 02 01 00 00.
  for (int32_t i = 0; i < kKeyBlockHeader; ++i) data[i] = static_cast<uint8_t>(n >> (8 * i));
  if (count > 0) {
    std::memcpy(data + kKeyBlockHeader, m_oKeys->Records().Data(), static_cast<size_t>(count) * kImageKeySize);
  }
  // The saved keys leave the store until the host loads them back.
  m_oKeys.emplace(&CompareImageKeys);
}

// Adds the saved keys to those already in the store and does not replace them. A null, short or
// mismatched block is ignored as a whole.
void CImageInfoCache::LoadKeys(const uint8_t* bytes, int32_t size) {
  if (!bytes || size < kKeyBlockHeader) return;
  const uint32_t n = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                     static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  // Computed in 64 bits, so a huge count cannot wrap round to a matching size. With n = 2 the
  // block must have exactly 4 + 2 * kImageKeySize bytes, which keeps the loop below within it.
  if (static_cast<uint64_t>(size) != kKeyBlockHeader + static_cast<uint64_t>(n) * kImageKeySize) return;
  std::lock_guard<std::recursive_mutex> lock(m_oLock);
  for (uint32_t i = 0; i < n; ++i) m_oKeys->Add(bytes + kKeyBlockHeader + static_cast<size_t>(i) * kImageKeySize);
}

int32_t CImageInfoCache::GetUserCount() {
  std::lock_guard<std::recursive_mutex> lock(m_oLock);
  return m_nUsers;
}

int32_t CImageInfoCache::GetKeyCount() {
  std::lock_guard<std::recursive_mutex> lock(m_oLock);
  m_oKeys->Normalise();
  return m_oKeys->Count();
}

bool CImageInfoCache::HasKey(const uint8_t* key) {
  std::lock_guard<std::recursive_mutex> lock(m_oLock);
  m_oKeys->Normalise();
  return m_oKeys->Records().FindSorted(key, &CompareImageKeys) >= 0;
}

// --- CImageInfoPageClient ---

CImageInfoPageClient::CImageInfoPageClient(CImageInfoCache* cache, IImageInfoCaller* caller)
    : m_pCache(cache), m_pCaller(caller) {
  m_oKeys.emplace(&CompareImageKeys);
}

CImageInfoPageClient::~CImageInfoPageClient() {
  // Only an open handle holds a user count; a failed one has already given it back in
  // OpenForHandle.
  if (m_pCache && m_oHandle.nState == CImageInfoHandle::kOpen) m_pCache->CloseForHandle(m_oHandle);
}

void CImageInfoPageClient::AddImageKey(const uint8_t* key, IImageInfoCaller* caller) {
  // The file is opened before the key is kept, so keys are collected only when their entries can
  // be read later.
  if (!m_pCache || !key || !m_pCache->EnsureOpen(m_oHandle, caller)) return;
  m_oKeys->Add(key);
  m_pCache->AddStoreKey(key, caller);
}

// Writes one member per key that has an entry, named by the key's hexadecimal text; keys without
// one are left out. For a handle that is not open, or after a database error, the answer is "{}"
// with the no-answer flags.
bool CImageInfoPageClient::WriteImageInfoJson(CHostValueAnswer& answer, int32_t /*option*/) {
  bool read = false;
  CJsObjectWriter writer;
  if (m_pCache && m_oHandle.nState == CImageInfoHandle::kOpen) {
    CScopedErrorReporter reporter(*m_pCache, m_pCaller);
    m_oKeys->Normalise();
    writer.AppendByte('{');
    bool first = true;
    read = true;
    for (int32_t i = 0; i < m_oKeys->Count(); ++i) {
      const auto* key = static_cast<const uint8_t*>(m_oKeys->At(i));
      CRefBuffer json;
      const int32_t found = m_pCache->ReadEntry(key, m_oHandle, json, reporter.Error());
      if (!json.IsEmpty()) {
        char name[2 * kImageKeySize + 1];
        FormatImageKey(key, name);
        // The comma is written in front of a member and not after it, because it is not known yet
        // whether a later key has an entry.
        if (!first) writer.AppendByte(',');
        writer.AddMember(name, true, false, json.GetText(), json.GetLength());
        first = false;
      }
      // An error spoils the whole answer: members written so far stay in the local writer and are
      // not handed out.
      if (found == 2) {
        read = false;
        break;
      }
    }
    writer.AppendByte('}');
    // Starts a new set, after an error as well, so the next answer covers only the keys added from
    // here on.
    m_oKeys.emplace(&CompareImageKeys);
  }
  if (!read) {
    answer.nFlags |= CHostValueAnswer::kFlagsNoAnswer;
    answer.pszText = "{}";
    return false;
  }
  CRefBuffer text;
  if (text.Assign(writer.GetData(), writer.GetUsed()) != 0 || answer.oValue.SetBuffer(text) == 100) {
    throw std::bad_alloc();
  }
  answer.nFlags |= CHostValueAnswer::kFlagValue;
  return true;
}

// --- CImageInfoAccessor ---

CImageInfoAccessor::CImageInfoAccessor(CImageInfoCache& cache, IImageInfoCaller* /*caller*/) : m_cache(cache) {
  // This moment becomes the stamp of all entries the accessor writes, however much later
  // StoreImageInfo is called.
  CurrentUtcTime(m_oCreated);
}

CImageInfoAccessor::~CImageInfoAccessor() {
  if (m_oHandle.nState == CImageInfoHandle::kOpen) m_cache.CloseForHandle(m_oHandle);
}

void CImageInfoAccessor::Release() {
  if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool CImageInfoAccessor::StoreImageInfo(const uint8_t* key, const char* json, IImageInfoCaller* caller) {
  // The key must also have been added to the store, by AddImageKey or by loading saved keys;
  // WriteEntry returns false for others.
  if (!key || !json || !m_cache.EnsureOpen(m_oHandle, caller)) return false;
  const size_t length = std::strlen(json);
  // WriteEntry takes the length as int32_t, so a longer text is refused before the cast could
  // change its value.
  if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  return m_cache.WriteEntry(key, json, static_cast<int32_t>(length), m_oCreated, m_oHandle, caller);
}

}  // namespace qz
