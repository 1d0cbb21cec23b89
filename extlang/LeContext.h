#pragma once
// The LE context a foreign program creates with LE_CreateContexteJT and passes first to
// every LE_ function: the adapter over the database context and the record
// descriptions of the files the program described.
#include <cstdint>
#include <string>

#include "extlang/DatabaseAdapter.h"
#include "extlang/RecordDescription.h"

namespace qz::le {

// Field order as the foreign program's context block has it.
struct LEContext {
  int32_t m_bInitialised;                 // 0
  CJTContext* m_pAdapter;                 // 4: null once destroyed
  RecordDescription** m_ppDescriptions;   // 8
  uint32_t m_nDescriptions;               // 12
  RecordDescription* m_pLastDescription;  // 16: found by the last successful lookup
};
#if defined(QZ_M32_CHECK) || UINTPTR_MAX == 0xFFFFFFFF
static_assert(sizeof(LEContext) == 20);
static_assert(offsetof(LEContext, m_nDescriptions) == 12);
#endif

// The first description whose file name equals the name ignoring case (it becomes the
// last description); else, for an empty name, the last description; else null.
RecordDescription* FindDescription(LEContext& context, const char* name);

// The context's adapter, or null for a null context or a destroyed adapter.
inline CJTContext* AdapterOf(void* context) {
  return context ? static_cast<LEContext*>(context)->m_pAdapter : nullptr;
}

// Implementations behind the context and buffer exports.
void* CreateContext();
int32_t InitContext(void* context);
int32_t AttachDatabase(void* context, void* database);
int32_t EndContext(void* context);
int32_t DescribeRecord(void* context, const char* file, int32_t recordSize, const uint32_t* sizes, int32_t count,
                       const char* types, void* buffer);
RecordDescription* SetBuffer(void* context, const char* file, void* buffer);
RecordDescription* SetBufferCompact(void* context, const char* file, void* buffer);
// SetBufferCompact without the pack (for a caller that packs later, when needed).
RecordDescription* SetBufferUnpacked(void* context, const char* file, void* buffer);
int32_t DecompactAll(void* context);
// After the analysis opened: the array dimensions of every description.
void LearnAllDimensions(void* context);
int32_t RunSelfTest();

// Settings of the self-test (LE_Test): the analysis path and its password, from the
// module's services (LeServices.h), which the host's settings QZ_LE_TEST_ANALYSIS and
// QZ_LE_TEST_PASSWORD fill when the module starts (LeSettings.h); else
// kDefaultTestAnalysis and the empty password.
inline constexpr const char* kDefaultTestAnalysis = "/usr/local/share/qz240/test/qz240le.ana";
std::string SelfTestAnalysisPath();
std::string SelfTestPassword();

}  // namespace qz::le
