/*
 * Keeps the state behind a foreign program's context handle: one zeroed block holding the database
 * adapter and a growing array of record descriptions. Creation comes first, then initialisation;
 * describing a record adds a description and associates its engine record with the adapter, and
 * the buffer calls later find it by file name. The adapter can end before the block does, so the
 * entry points test for both a null context and a null adapter. The self-test at the end runs this
 * sequence through the exported functions.
 */
#include "extlang/LeContext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "extlang/LeFunctions.h"
#include "extlang/LeServices.h"
#include "extlang/LeSettings.h"

namespace qz::le {
namespace {

LEContext* Ctx(void* context) { return static_cast<LEContext*>(context); }

// Works at any stage of a context's life: the adapter may already be null after EndContext, and
// deleting null does nothing. The block came from calloc, hence free rather than delete.
void FreeContext(LEContext* context) {
  for (uint32_t i = 0; i < context->m_nDescriptions; ++i) DestroyRecordDescription(context->m_ppDescriptions[i]);
  std::free(context->m_ppDescriptions);
  delete context->m_pAdapter;
  std::free(context);
}

}  // namespace

RecordDescription* FindDescription(LEContext& context, const char* name) {
  const unsigned char* fold = AnsiFoldTable();
  for (uint32_t i = 0; i < context.m_nDescriptions; ++i) {
    RecordDescription* d = context.m_ppDescriptions[i];
    if (EqualsIgnoreCaseAnsi(fold, d->m_szFile, name)) {
      context.m_pLastDescription = d;
      return d;
    }
  }
  // Reached only when no description matched. The last description is null until some lookup by
  // name has succeeded, since DescribeRecord does not set it.
  if (!name || !*name) return context.m_pLastDescription;
  return nullptr;
}

void* CreateContext() {
  if (!ConfigureLeSettings()) return nullptr;
  // Zeroed memory gives a null array and a count of 0, which the first realloc in DescribeRecord
  // and FreeContext both rely on.
  auto* context = static_cast<LEContext*>(std::calloc(1, sizeof(LEContext)));
  if (!context) return nullptr;
  // A failed allocation leaves the adapter null and still returns the block; InitContext detects
  // this.
  context->m_pAdapter = new (std::nothrow) CJTContext();
  return context;
}

// On a 0 answer for a non-null context the block has been freed, so the caller must drop its
// pointer.
int32_t InitContext(void* context) {
  LEContext* c = Ctx(context);
  if (!c) return 0;
  c->m_bInitialised = c->m_pAdapter != nullptr;
  if (!c->m_pAdapter) {
    FreeContext(c);
    return 0;
  }
  return 1;
}

int32_t AttachDatabase(void* context, void* database) {
  CJTContext* adapter = AdapterOf(context);
  if (!database || !adapter) return 0;
  static_cast<void>(
      adapter->AttachContext(static_cast<IWideDatabaseContext*>(database)));  // kept whatever the database answers
  Ctx(context)->m_bInitialised = 1;
  return 1;
}

// Destroys the adapter only; the block and its descriptions stay allocated. A second call finds
// the null adapter and answers 0.
int32_t EndContext(void* context) {
  LEContext* c = Ctx(context);
  if (!c || !c->m_pAdapter) return 0;
  delete c->m_pAdapter;
  c->m_pAdapter = nullptr;
  return 1;
}

int32_t DescribeRecord(void* context, const char* file, int32_t recordSize, const uint32_t* sizes, int32_t count,
                       const char* types, void* buffer) {
  LEContext* c = Ctx(context);
  if (!c || !c->m_pAdapter || recordSize < 0 || count < 0) return 0;
  RecordDescription* d = CreateRecordDescription(file, static_cast<uint32_t>(recordSize), sizes,
                                                 static_cast<uint32_t>(count), types, buffer);
  if (!d) return 0;
  // Grows by one slot per description. A failed realloc leaves the old array valid, so only the
  // new description is destroyed.
  void* grown = std::realloc(c->m_ppDescriptions, (c->m_nDescriptions + 1) * sizeof(RecordDescription*));
  if (!grown) {
    DestroyRecordDescription(d);
    return 0;
  }
  c->m_ppDescriptions = static_cast<RecordDescription**>(grown);
  c->m_ppDescriptions[c->m_nDescriptions++] = d;
  // The description stays registered whatever this answers.
  return c->m_pAdapter->Associate(d->m_szFile, d->m_pEngineRecord, d->m_nRecordSize);
}

// A null buffer makes this a pure lookup that keeps the buffer registered earlier, though a match
// still becomes the last description.
RecordDescription* SetBuffer(void* context, const char* file, void* buffer) {
  LEContext* c = Ctx(context);
  if (!c) return nullptr;
  RecordDescription* d = FindDescription(*c, file);
  if (d && buffer) {
    d->m_pCallerBuffer = buffer;
    if (c->m_pAdapter) c->m_pAdapter->Associate(d->m_szFile, d->m_pEngineRecord, d->m_nRecordSize);
  }
  return d;
}

RecordDescription* SetBufferCompact(void* context, const char* file, void* buffer) {
  RecordDescription* d = SetBufferUnpacked(context, file, buffer);
  if (d) PackRecordBuffer(*d);
  return d;
}

// The layout flag follows this call's argument, not the registered buffer: passing null switches
// the description back to the non-compact layout.
RecordDescription* SetBufferUnpacked(void* context, const char* file, void* buffer) {
  RecordDescription* d = SetBuffer(context, file, buffer);
  if (d) d->m_bCompact = buffer != nullptr;
  return d;
}

int32_t DecompactAll(void* context) {
  LEContext* c = Ctx(context);
  if (!c) return 0;
  for (uint32_t i = 0; i < c->m_nDescriptions; ++i) UnpackRecordBuffer(c->m_ppDescriptions[i]);
  return 0;
}

// Needs an attached database, and covers only the descriptions present when it runs.
void LearnAllDimensions(void* context) {
  LEContext* c = Ctx(context);
  if (!c || !c->m_pAdapter || !c->m_pAdapter->Context()) return;
  IWideDatabaseContext* db = c->m_pAdapter->Context();
  for (uint32_t i = 0; i < c->m_nDescriptions; ++i) {
    RecordDescription* d = c->m_ppDescriptions[i];
    WideText file;
    ToWide(file, d->m_szFile);
    const char16_t* list = nullptr;
    db->ListItemsOfFile(&list, file.Get(), kDbItemListSize);
    LearnDimensions(*d, ToNarrow(list).c_str());
  }
}

std::string SelfTestAnalysisPath() {
  // The loaded pointer keeps this settings object alive while its text is copied, even if another
  // is stored meanwhile.
  const std::shared_ptr<const CSelfTestAnalysis> set = LeServices().selfTestAnalysis.load();
  return set ? set->path : kDefaultTestAnalysis;
}

std::string SelfTestPassword() {
  const std::shared_ptr<const CSelfTestAnalysis> set = LeServices().selfTestAnalysis.load();
  return set ? set->password : std::string();
}

int32_t RunSelfTest() {
  static const uint32_t kSizes[7] = {1, 2, 4, 1, 4, 8, 5};
  static const char kTypes[] = "TNNTNNN";
  // Sum of the seven sizes: 1 + 2 + 4 + 1 + 4 + 8 + 5 = 25.
  constexpr uint32_t kRecordSize = 25;
  // The buffer holds the record in either layout of its checked description. These
  // type characters name no alignment, so the description is refused and the read
  // runs without packing: the record size is then all the buffer needs.
  std::vector<unsigned char> buffer(std::max<size_t>(kRecordSize, CompactLayoutSize(kSizes, 7, kTypes)));
  void* context = LE_CreateContexteJT(0);
  if (!context) return 0;
  LE_HDecritEnregistrement(context, "CLIENT", kRecordSize, kSizes, 7, kTypes, buffer.data());
  if (!LE_bHinitCTX(context)) return 0;  // the failed initialisation freed the context
  const std::string path = SelfTestAnalysisPath();
  const std::string password = SelfTestPassword();
  LE_Houvreanalyse(context, path.c_str(), password.c_str(), 0, 0, 0);
  LE_Hlit(context, "CLIENT", 1, buffer.data());
  int32_t answer = LE_HftermineCTX(context);
  FreeContext(Ctx(context));
  return answer;
}

}  // namespace qz::le
