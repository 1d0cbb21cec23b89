#pragma once
// The module's two declared types (the uploaded file and the scheduled server task),
// as the component descriptor publishes them to the host.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/time/ScheduledTimeRule.h"
#include "foundation/values/ValueHooks.h"

namespace qz {

inline constexpr uint32_t kDeclaredTypeCount = 2;

class CValue;
class CXError;

// What a getter hands its value to (the host's interface it is called with).
class IDeclaredPropertySink {
 public:
  // Slot 0: the value and the row's VM type code. A text is a `const CRefString*`, a
  // flag or an integer a `const int32_t*`, the parameter object an `IValueObject*`
  // with a reference for the receiver (null when none), the time a `const CDateTime*`.
  virtual void SetPropertyValue(const void* value, uint32_t vmType) = 0;

 protected:
  ~IDeclaredPropertySink() = default;
};

// A resolver of a code element's name (the host's). Texts it answers are its own and
// stay valid until it is released.
class ICodeElementResolver {
 public:
  // Slot 0: true with the element's full name, or false with the resolver's message.
  virtual int32_t Resolve(const char16_t*& fullName, const char16_t*& message) = 0;
  virtual void Release() = 0;  // slot 1

 protected:
  ~ICodeElementResolver() = default;
};

// What the accessors ask of the host runtime and its descriptor-name service. Texts
// and bytes it answers are its own and stay valid until its next call.
class IDeclaredTypeHost {
 public:
  // Slot 0: a resolver for a code element's name (request kind 20), or null.
  virtual ICodeElementResolver* GetResolver(const char16_t* text, int32_t options, int32_t kind) = 0;
  // Slot 1: a new object of kind 2 initialised with kind 31, loaded from the saved
  // bytes when there are any; null when it cannot be made.
  virtual IValueObject* CreateParameterObject(const uint8_t* saved, int32_t size) = 0;
  // Slot 2: 1 when the object is of the parameter kind.
  virtual int32_t CheckParameterObject(IValueObject* object) = 0;
  // Slot 3: the saved form of a parameter object.
  virtual int32_t SaveParameterObject(IValueObject* object, const uint8_t*& bytes, int32_t& size) = 0;
  // Slot 4: the name of a declared-type property row (0x1F, 1, row, -1); null for none.
  virtual const char16_t* GetPropertyName(int32_t row) = 0;

 protected:
  ~IDeclaredTypeHost() = default;
};

// Accessors of a property row: nonzero on success. Errors go to `error` (may be null).
using DeclaredGetterFn = int32_t (*)(IValueObject* object, IDeclaredPropertySink* sink, IDeclaredTypeHost* host,
                                     CXError* error);
using DeclaredSetterFn = int32_t (*)(IValueObject* object, const CValue* value, IDeclaredTypeHost* host,
                                     CXError* error);
using DeclaredPlainSetterFn = int32_t (*)(IValueObject* object, const CValue* value);
using DeclaredCreatorFn = IValueObject* (*)(CXError* error);
using DeclaredCopyFn = int32_t (*)(IValueObject* into, IValueObject* from);
using DeclaredStoreIdentifierFn = void (*)(int32_t identifier);
using DeclaredHookFn = int32_t (*)();
using DeclaredResetFn = void (*)(IValueObject* object);

// A property row: eleven words on 32-bit x86.
struct CDeclaredPropertyRow {
  uint32_t nIdentifier;
  uint32_t nNameHash;
  uint32_t nReserved2;
  uint32_t nFlags;
  uint32_t nKind;    // 0x81
  uint32_t nVmType;  // VM type code of the value
  DeclaredGetterFn pfnGet;
  uint32_t nReserved7;
  DeclaredSetterFn pfnSet;            // first form, or null
  DeclaredPlainSetterFn pfnSetPlain;  // second form, or null
  uint32_t nEnd;                      // 0x202
};

// A creator row: {creator, 0, 0, signature, 0x200}.
struct CDeclaredCreatorRow {
  DeclaredCreatorFn pfnCreate;
  uint32_t anReserved[2];
  uint32_t nSignature;
  uint32_t nEnd;
};

#if defined(QZ_M32_CHECK)
static_assert(sizeof(CDeclaredPropertyRow) == 11 * 4);
static_assert(offsetof(CDeclaredPropertyRow, pfnGet) == 6 * 4);
static_assert(offsetof(CDeclaredPropertyRow, pfnSetPlain) == 9 * 4);
static_assert(sizeof(CDeclaredCreatorRow) == 5 * 4);
#endif

// A declared-type descriptor: 34 words on 32-bit x86, pointer fields pointer-sized.
struct CDeclaredTypeDescriptor {
  uint32_t nIdentifier;           // 0: 988 or 991
  uint32_t anReserved1[2];        // 1, 2
  const char* pszTypeName;        // 3: UTF-8 type name
  uint32_t nFlags;                // 4
  uint32_t nKind1;                // 5: 0x81
  uint32_t nKind2;                // 6: 2
  DeclaredCopyFn pfnCopy;          // 7: copy a value of the type into another
  DeclaredStoreIdentifierFn pfnStoreIdentifier;  // 8: keep the run-time identifier the host gives
  uint32_t anReserved9[2];        // 9, 10
  const CDeclaredCreatorRow* pCreators;  // 11: creator rows
  uint32_t nCreatorCount;         // 12
  uint32_t anReserved13[6];       // 13 to 18
  uint32_t nPropertyCount;        // 19
  const CDeclaredPropertyRow* pProperties;  // 20: property rows
  uint32_t anReserved21[6];       // 21 to 26
  DeclaredHookFn pfnCommonHook;    // 27
  uint32_t anReserved28[4];       // 28 to 31
  DeclaredResetFn pfnReset;        // 32
  uint32_t nReserved33;           // 33
};

#if defined(QZ_M32_CHECK)
static_assert(sizeof(CDeclaredTypeDescriptor) == 34 * 4);
static_assert(offsetof(CDeclaredTypeDescriptor, pszTypeName) == 3 * 4);
static_assert(offsetof(CDeclaredTypeDescriptor, pCreators) == 11 * 4);
static_assert(offsetof(CDeclaredTypeDescriptor, pProperties) == 20 * 4);
static_assert(offsetof(CDeclaredTypeDescriptor, pfnCommonHook) == 27 * 4);
static_assert(offsetof(CDeclaredTypeDescriptor, pfnReset) == 32 * 4);
#endif


// The scheduled task's record. The counter is kept one below what the language sees;
// the time is whole seconds since 1970-01-01 00:00:00 UTC, -1 when unset.
struct CScheduledTaskRecord {
  CRefString sName;
  CRefString sProcedure;
  CScheduledTimeRule oSchedule{0, 0, 0, 0, 0, 0, 1};
  CRefBuffer oParameters;  // saved form of the parameter object
  int32_t nCounter = 1;
  int32_t bOption = 1;
  CRefString sFirstText;
  CRefString sSecondText;
  int32_t bExtra = 0;
  int32_t nTime = -1;
};

// The scheduled task's value object: its record and the parameter object it holds.
class CScheduledTaskValue final : public IValueObject {
 public:
  CScheduledTaskValue() = default;
  CScheduledTaskValue(const CScheduledTaskValue&) = delete;
  CScheduledTaskValue& operator=(const CScheduledTaskValue&) = delete;

  void AddRef() override { ++m_nRefs; }
  void Release() override;

  CScheduledTaskRecord& Record() { return m_oRecord; }
  IValueObject* HeldParameters() const { return m_pParameters; }
  // Holds the object (one reference taken; null releases the held one).
  void HoldParameters(IValueObject* object);
  // Every field back to a new record's; the held object is released.
  void Reset();
  // The record as code that reads it sees it: a held object is saved into it first.
  CScheduledTaskRecord& GetRecordForSave(IDeclaredTypeHost* host, CXError* error);

 private:
  ~CScheduledTaskValue();
  std::atomic<int32_t> m_nRefs{1};
  CScheduledTaskRecord m_oRecord;
  IValueObject* m_pParameters = nullptr;
};

// The run-time identifier the host gave each type (0 until it has).
int32_t DeclaredTypeIdentifier(uint32_t type);

// The declared-type list: the uploaded file, then the scheduled server task.
extern const CDeclaredTypeDescriptor* const gstDeclaredTypes[kDeclaredTypeCount];

}  // namespace qz
