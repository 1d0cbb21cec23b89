#pragma once
// What a language call brings with it: the host's call record (installed in the
// component object for the duration of the call) and the host's call interface, through
// which stubs hand back their result and implementations read arguments by position.
// The record is shared with the host: pointer fields are pointer-sized, so on x86-64 the
// offsets after them shift; the 32-bit check build asserts the documented layout.
#include <cstddef>
#include <cstdint>

namespace qz {

class CRefString;
class CValue;
class CValueArray;
class CXError;
class CElementFacade;
class IDeclaredTypeHost;
class IOutText;
struct CHostImageValue;

// A conversion of texts the host offers a call (owned by the host, valid during the
// call). Operations in slot order.
class IHostTextConverter {
 public:
  // Slot 0: `text` converted into `out`; nonzero when it succeeded. `reserved` is 0.
  virtual int32_t Convert(const char16_t* text, IOutText& out, int32_t reserved) = 0;

 protected:
  ~IHostTextConverter() = default;
};

// A runtime structure the call interface makes for the call's result (result code 140,
// or 0x8B for a structure of integers):
// a fixed number of members, each set once by index. Reference counted; the host takes
// its own reference when the structure is handed back.
class IHostStructure {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slot 2: member `index` (from 0) becomes a copy of the text; 0 outside the members.
  virtual int32_t SetMemberText(int32_t index, const char16_t* text) = 0;
  // Slot 3: member `index` becomes the control's facade (the structure takes its own
  // reference; null: none); 0 outside the members.
  virtual int32_t SetMemberFacade(int32_t index, CElementFacade* facade) = 0;
  // Slot 4: member `index` becomes the integer; 0 outside the members.
  virtual int32_t SetMemberInteger(int32_t index, int64_t value) = 0;

 protected:
  ~IHostStructure() = default;
};

// The host's call interface of one call (an object of the host). Operations in slot order.
class IVMCallHost {
 public:
  // Slot 0: hands the result back: the address of a value of the stub's and the result
  // type code. The host takes its own reference to a text, buffer or value: the stub's
  // is gone when the stub returns.
  virtual void SetResult(void* callHandle, const void* value, uint32_t resultType) = 0;
  // Slot 1: argument `position` (from 1) as text into `out`; nonzero when the argument
  // exists. `reserved` is 0.
  virtual int32_t GetArgumentText(void* callHandle, int32_t position, CRefString& out, int32_t reserved,
                                  CXError* error) = 0;
  // Slot 2: argument `position` (from 1) as a language value into `out`; nonzero when the
  // argument exists.
  virtual int32_t GetArgumentValue(void* callHandle, int32_t position, CValue& out, CXError* error) = 0;
  // Slot 3: whether argument `position` (from 1) is an array of values (type word
  // 0x1022); its values in `out` (owned by the host, valid during the call).
  virtual int32_t GetArgumentArray(void* /*callHandle*/, int32_t /*position*/, const CValueArray*& /*out*/) {
    return 0;
  }
  // Slot 4: the declared types' services of the call (procedure names, parameter
  // objects); null when the host offers none.
  virtual IDeclaredTypeHost* GetTypeHost() { return nullptr; }
  // Slot 5: a new structure of `memberCount` members for the call's result, with one
  // reference for the caller; null when the host makes none.
  virtual IHostStructure* CreateStructure(void* /*callHandle*/, int32_t /*memberCount*/) { return nullptr; }
  // Slots 6 and 7: the call waits (a pause) and the wait ended; always paired.
  virtual void BeginWait(void* /*callHandle*/) {}
  virtual void EndWait(void* /*callHandle*/) {}
  // Slot 8: the element whose code the call runs in, by its facade (borrowed for the
  // call); null when no element's code runs.
  virtual CElementFacade* GetCodeOwner(void* /*callHandle*/) { return nullptr; }
  // Slot 9: a text for an image value that carries none (an image the host holds in
  // memory, as the host lays its value out); nonzero when the host made one.
  virtual int32_t GetImageValueText(void* /*callHandle*/, const CHostImageValue* /*image*/, IOutText& /*out*/) {
    return 0;
  }
  // Slot 10: the text conversion of the call; null when the host offers none.
  virtual IHostTextConverter* GetTextConverter() { return nullptr; }
  // Slot 11: the call's arguments from position `first` (from 1) on, gathered into one
  // language value in `out`; nonzero when the host gathered them (failures go to the
  // error object).
  virtual int32_t GatherArguments(void* /*callHandle*/, int32_t /*first*/, CValue& /*out*/, CXError* /*error*/) {
    return 0;
  }

 protected:
  ~IVMCallHost() = default;
};

// The call record: the first argument of every entry stub.
struct CFunctionCallContext {
  IVMCallHost* pHost;         // 0: the call interface of this call
  uint32_t nModuleNumber;     // 4: 31 on entry; a forwarding stub writes the target module
  uint32_t nFunctionPosition; // 8: row of the called function; a forwarding stub writes the target
  uint32_t nArgumentCount;    // 12: arguments the call carries (declared and further ones)
  void* pCallHandle;          // 16: passed back to every IVMCallHost operation
  void* pCallingElement;      // 20: an object with a test operation, or null
};

#if defined(QZ_M32_CHECK)
static_assert(sizeof(CFunctionCallContext) == 24);
static_assert(offsetof(CFunctionCallContext, nModuleNumber) == 4);
static_assert(offsetof(CFunctionCallContext, nFunctionPosition) == 8);
static_assert(offsetof(CFunctionCallContext, nArgumentCount) == 12);
static_assert(offsetof(CFunctionCallContext, pCallHandle) == 16);
static_assert(offsetof(CFunctionCallContext, pCallingElement) == 20);
#endif

// State word the error object of the component holds after a forwarding stub: the host
// then calls the target function of the target module with the same arguments.
inline constexpr int32_t kForwardedCallState = 0x40000010;

}  // namespace qz
