#pragma once
// The language runtime's conversion hooks and value factory, and the objects that
// values of the object kinds refer to.
//
// Conversions between value types are the runtime's: the export bInitVKConvFromVM
// (runtime module handle, version, oldest accepted version) binds, by name,
// nConversionDepassementExt, FinConversion and the value factory (the answer of the
// runtime's pQueryProxy to 102). Until it has succeeded, a conversion answers 105
// without calling anything.
#include <cstddef>
#include <cstdint>

#include "platform/Export.h"

namespace qz {

// Options of a conversion: a code page, then three zero words.
struct ConversionOptions {
  int32_t nCodePage;
  int32_t anReserved[3];
};
static_assert(sizeof(ConversionOptions) == 16);

// The area a conversion leaves its result in. The hook writes at most 20 bytes:
// for targets 13, 18 and 110 (and the object kinds) a pointer in the first word,
// for every other target the target's payload form. Aligned for a pointer.
inline constexpr size_t kConversionAreaSize = 20;
struct alignas(8) ConversionArea {
  uint8_t abyBytes[24];
};

// nConversionDepassementExt: converts the payload of one type into the area in the
// form of the target type; answers below 100 on success.
using ConversionHookFn = int32_t (*)(const void* sourcePayload, int32_t sourceType, void* area, int32_t targetType,
                                     int32_t flags, const ConversionOptions* options);
// FinConversion: releases what a conversion left in the area.
using EndConversionFn = void (*)(void* area, int32_t targetType);
// The runtime module's pQueryProxy.
using RuntimeQueryProxyFn = void* (*)(int32_t proxyNumber);

inline constexpr int32_t kValueFactoryProxy = 102;
// Versions of the hook interface this module speaks.
inline constexpr int32_t kConversionInterfaceVersion = 2;

// A runtime object (type 13). Its data form is 18 bytes. The module calls only the
// operations named here; their meaning is the runtime's.
class IRuntimeValueObject {
 public:
  // Slot 0: the address of the object's bytes (what a digest of the object reads).
  virtual const void* GetBytes() = 0;
  // Slot 1: the number of those bytes.
  virtual uint32_t GetByteCount() = 0;
  virtual void Reserved2() = 0;   // slot 2
  virtual void Reserved3() = 0;   // slot 3
  virtual void Reserved4() = 0;   // slot 4
  // Slot 5: writes the 18-byte data form into the area.
  virtual void WriteData(void* area) = 0;
  // Slot 6: reads the object from an 18-byte data form.
  virtual void ReadData(const void* data) = 0;
  virtual void Reserved7() = 0;   // slot 7
  virtual void Reserved8() = 0;   // slot 8
  // Slot 9: takes the state of another runtime object.
  virtual void AssignFrom(const void* other) = 0;
  virtual void Reserved10() = 0;  // slot 10
  virtual void Reserved11() = 0;  // slot 11
  virtual void Reserved12() = 0;  // slot 12
  virtual void Reserved13() = 0;  // slot 13
  virtual void Reserved14() = 0;  // slot 14
  virtual void Reserved15() = 0;  // slot 15
  virtual void Reserved16() = 0;  // slot 16
  virtual void Reserved17() = 0;  // slot 17
  virtual void Reserved18() = 0;  // slot 18
  virtual void Reserved19() = 0;  // slot 19
  virtual void Reserved20() = 0;  // slot 20
  virtual void Reserved21() = 0;  // slot 21
  virtual void Reserved22() = 0;  // slot 22
  // Slot 23: 0 when the object stands for a value that is not negative.
  virtual int32_t SignTest() = 0;

 protected:
  ~IRuntimeValueObject() = default;
};

// The runtime's value factory.
class IValueFactory {
 public:
  // Slot 0: a new runtime object (the argument is 0).
  virtual IRuntimeValueObject* CreateObject(int32_t zero) = 0;
  // Slot 1: releases a runtime object.
  virtual void ReleaseObject(IRuntimeValueObject* object) = 0;

 protected:
  ~IValueFactory() = default;
};

// Objects of the kinds 30 and 50: the reference count is the first 32-bit word
// after the operation table (the object's second word), taken by an interlocked
// increment; operation 1 releases one reference.
class CCountedHostObject {
 public:
  virtual void Reserved0() = 0;  // slot 0
  virtual void Release() = 0;    // slot 1
  int32_t m_nRefCount = 1;

 protected:
  ~CCountedHostObject() = default;
};

// Records of kind 65 (the font record): plain C records whose first word points to
// their operation table (operation 1 releases one reference) and whose reference
// count is the 32-bit word after it. They are called through the table, never as
// C++ objects.
struct CCountedRecordOps {
  void (*pfnDestroy)(void* record);  // operation 0: deletes the record
  void (*pfnRelease)(void* record);  // operation 1: drops one reference
};
struct CCountedRecordHead {
  const CCountedRecordOps* pOps;
  int32_t nRefCount;
};

// Interfaces of kind 83: operation 1 takes a reference, operation 2 drops one.
class IValueInterface {
 public:
  virtual void* QueryInterface(const void* id) = 0;  // slot 0
  virtual uint32_t AddRef() = 0;                      // slot 1
  virtual uint32_t Release() = 0;                     // slot 2

 protected:
  ~IValueInterface() = default;
};

// Objects of the kinds 108, 111 (elements), 135, 136, 141, 142 and 143: operation 0
// takes a reference, operation 1 drops one.
class IValueObject {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1

 protected:
  ~IValueObject() = default;
};

// What bInitVKConvFromVM bound (null before it has succeeded).
ConversionHookFn BoundConversionHook();
EndConversionFn BoundEndConversion();
IValueFactory* BoundValueFactory();
// Forgets the bound hooks (test fixtures).
void UnbindConversionHooks();

// The code page of the host's string service, in which the wide text family
// converts 8-bit texts that come without a code page.
uint32_t HostTextCodePage();

// The export itself (extern "C"): answers 1 when the three names were bound, 0
// otherwise (versions below 2 or an oldest version above 2 bind nothing).
QZ_EXPORT int bInitVKConvFromVM(void* runtimeModule, int version, int oldestVersion);

}  // namespace qz
