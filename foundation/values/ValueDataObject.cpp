// Handler tables of the object kinds: runtime objects (13), the borrowed block
// (29), counted host objects (30, 50), counted C records (65), interfaces (83) and the objects counted
// by their operations 0 and 1 (108, 135, 136, 141, 142, 111, 143).
#include <atomic>
#include <cstring>

#include "foundation/values/ValueFamilies.h"

namespace qz::valuedata {
namespace {

// Payload = one object pointer. Slots 2 to 7 answer the pointer's size, its
// address and copies of the pointer itself; slot 1 makes the target the same kind
// (with the source's own code) holding a new reference.
template <typename F>
struct ObjectFamily : PointerPayloadFamily<F> {
  static void DropPayload(CValueData* self) {
    void* object = LoadPointer(self);
    StorePointer(self, nullptr);
    if (object) F::Drop(object);
  }
  static int32_t CopyTo(CValueData* self, CValue* target) {
    return CopyThroughSlot9(self, target, self->TypeCode(), LoadPointer(self));
  }
  static int32_t GetDataSize(CValueData*, uint32_t* size) { return Answer(size, sizeof(void*)); }
  static int32_t GetDataAddress(CValueData* self, const void** address) { return Answer(address, self->m_abyPayload); }
  static int32_t CopyData(CValueData* self, void* area) { return PointerPayloadFamily<F>::CopyPayload(self, area); }
  // Slot 9 takes the object pointer itself. The new reference is taken before the
  // old one is dropped, so storing the same object again is safe.
  static int32_t SetPayload(CValueData* self, const void* pointer) {
    void* object = const_cast<void*>(pointer);
    if (object) F::Take(object);
    void* old = LoadPointer(self);
    StorePointer(self, object);
    if (old) F::Drop(old);
    return kValueDone;
  }
  // The data of an object kind is the pointer itself (slot 7 copies it), so slot 8
  // reads the pointer from the data rather than taking the data's address for the
  // object; the text setters never hand a text over as an object.
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    if (!data || count < sizeof(void*)) return kValueUnsupported;
    return self->SetPayload(PointerAt(data));
  }
  static int32_t SetFromNarrowText(CValueData*, const char*) { return kValueUnsupported; }
  static int32_t SetFromWideText(CValueData*, const char16_t*) { return kValueUnsupported; }
  static int32_t SetFromNarrow(CValueData*, const char*, uint32_t) { return kValueUnsupported; }
  static int32_t SetFromWide(CValueData*, const char16_t*, uint32_t) { return kValueUnsupported; }
};

// 30 and 50: the count is the object's second word, taken by an interlocked
// increment; operation 1 releases.
struct CountedObjectFamily : ObjectFamily<CountedObjectFamily> {
  static void Take(void* object) {
    std::atomic_ref<int32_t>(static_cast<CCountedHostObject*>(object)->m_nRefCount).fetch_add(1);
  }
  static void Drop(void* object) { static_cast<CCountedHostObject*>(object)->Release(); }
};

// 65: C records; the count is the record's second word, taken by an interlocked
// increment; operation 1 of the record's table releases.
struct CountedRecordFamily : ObjectFamily<CountedRecordFamily> {
  static void Take(void* object) {
    std::atomic_ref<int32_t>(static_cast<CCountedRecordHead*>(object)->nRefCount).fetch_add(1);
  }
  static void Drop(void* object) { static_cast<CCountedRecordHead*>(object)->pOps->pfnRelease(object); }
};

// 83: operation 1 takes, operation 2 drops.
struct InterfaceFamily : ObjectFamily<InterfaceFamily> {
  static void Take(void* object) { static_cast<IValueInterface*>(object)->AddRef(); }
  static void Drop(void* object) { static_cast<IValueInterface*>(object)->Release(); }
};

// 108, 135, 136, 141, 142, 111 and 143: operation 0 takes, operation 1 drops.
struct ObjectRefFamily : ObjectFamily<ObjectRefFamily> {
  static void Take(void* object) { static_cast<IValueObject*>(object)->AddRef(); }
  static void Drop(void* object) { static_cast<IValueObject*>(object)->Release(); }
};

// Runtime objects (13): made and released by the runtime's value factory; their
// data form is 18 bytes.
struct RuntimeObjectFamily : ObjectFamily<RuntimeObjectFamily> {
  static IRuntimeValueObject* Object(const CValueData* self) {
    return static_cast<IRuntimeValueObject*>(LoadPointer(self));
  }
  static void DropPayload(CValueData* self) {
    IRuntimeValueObject* object = Object(self);
    StorePointer(self, nullptr);
    if (object) {
      if (IValueFactory* factory = BoundValueFactory()) factory->ReleaseObject(object);
    }
  }
  static int32_t CopyTo(CValueData* self, CValue* target) {
    return CopyThroughSlot9(self, target, kTypeRuntimeObject, Object(self));
  }
  static int32_t GetDataSize(CValueData*, uint32_t* size) { return Answer(size, kRuntimeObjectDataSize); }
  static int32_t GetDataAddress(CValueData*, const void** address) {
    return Answer(address, nullptr, kValueUnsupported);
  }
  static int32_t CopyData(CValueData* self, void* area) {
    IRuntimeValueObject* object = Object(self);
    if (!object) return kValueNoValue;
    if (area) object->WriteData(area);
    return kValueDone;
  }
  // The object reads a full 18-byte data form: shorter data is padded with zeros
  // in a scratch copy, never read past.
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    IRuntimeValueObject* object = Object(self);
    if (!object) return kValueNoValue;
    if (!data) return kValueUnsupported;
    if (count >= kRuntimeObjectDataSize) {
      object->ReadData(data);
    } else {
      uint8_t padded[kRuntimeObjectDataSize] = {};
      std::memcpy(padded, data, count);
      object->ReadData(padded);
    }
    return kValueDone;
  }
  static int32_t SetPayload(CValueData* self, const void* other) {
    IRuntimeValueObject* object = Object(self);
    if (!object) return kValueNoValue;
    if (other && other != object) object->AssignFrom(other);
    return kValueDone;
  }
  static int32_t IsNotNegative(CValueData* self) {
    IRuntimeValueObject* object = Object(self);
    return object && object->SignTest() == 0 ? 1 : 0;
  }
};

// The borrowed block (29): pointer and 32-bit length, never owned or freed.
struct BorrowedBlockFamily : PointerPayloadFamily<BorrowedBlockFamily> {
  static constexpr size_t kLengthOffset = sizeof(void*);
  static constexpr uint32_t kPayload = sizeof(void*) + 4;
  static uint32_t Length(const CValueData* self) { return LoadPayload<uint32_t>(self, kLengthOffset); }
  static void DropPayload(CValueData*) {}
  static int32_t CopyTo(CValueData* self, CValue* target) {
    if (&target->m_oData != self) {
      target->SetType(kTypeBorrowedBlock);
      if (const int32_t answer = target->m_oData.SetData(LoadPointer(self), Length(self)); answer != kValueDone)
        return answer;
    }
    CopyFlagBits(self, target);
    return kValueDone;
  }
  static int32_t GetPayloadSize(CValueData*, uint32_t* size) { return Answer(size, kPayload); }
  static int32_t CopyPayload(CValueData* self, void* area) {
    if (area) std::memcpy(area, self->m_abyPayload, kPayload);
    return kValueDone;
  }
  static int32_t GetDataSize(CValueData* self, uint32_t* size) { return Answer(size, Length(self)); }
  static int32_t GetDataAddress(CValueData* self, const void** address) { return Answer(address, LoadPointer(self)); }
  static int32_t CopyData(CValueData* self, void* area) {
    void* block = LoadPointer(self);
    if (area && block && Length(self)) std::memcpy(area, block, Length(self));
    return kValueDone;
  }
  static int32_t SetData(CValueData* self, const void* data, uint32_t count) {
    StorePointer(self, data);
    StorePayload(self, data ? count : 0u, kLengthOffset);
    return kValueDone;
  }
  static int32_t SetPayload(CValueData* self, const void* data) {
    StorePointer(self, data);
    StorePayload(self, 0u, kLengthOffset);
    return kValueDone;
  }
  static int32_t SetFromNarrowText(CValueData*, const char*) { return kValueUnsupported; }
  static int32_t SetFromWideText(CValueData*, const char16_t*) { return kValueUnsupported; }
};

}  // namespace

void InitRuntimeObjectPayload(CValueData* self) {
  IValueFactory* factory = BoundValueFactory();
  StorePointer(self, factory ? factory->CreateObject(0) : nullptr);
}

constinit const ValueHandlerTable gstRuntimeObjectValue = MakeValueHandlerTable<RuntimeObjectFamily>();
constinit const ValueHandlerTable gstBorrowedBlockValue = MakeValueHandlerTable<BorrowedBlockFamily>();
constinit const ValueHandlerTable gstFileRefValue = MakeValueHandlerTable<CountedObjectFamily>();
constinit const ValueHandlerTable gstCountedRecordValue = MakeValueHandlerTable<CountedRecordFamily>();
constinit const ValueHandlerTable gstObjectOrNullValue = MakeValueHandlerTable<CountedObjectFamily>();
constinit const ValueHandlerTable gstInterfaceValue = MakeValueHandlerTable<InterfaceFamily>();
constinit const ValueHandlerTable gstObject108Value = MakeValueHandlerTable<ObjectRefFamily>();
constinit const ValueHandlerTable gstElementRefValue = MakeValueHandlerTable<ObjectRefFamily>();
constinit const ValueHandlerTable gstObjectRefValue = MakeValueHandlerTable<ObjectRefFamily>();

}  // namespace qz::valuedata
