#pragma once
// Control surface of the stand-in host's call interface (IVMCallHost, in libqzhostrt.so):
// it calls an entry stub of the module the way the virtual machine does and keeps what
// the stub hands back.
//   int32_t HostStub_CallEntryStub(void* stub, void* component, uint32_t functionPosition,
//                                  void* const* arguments, uint32_t argumentCount,
//                                  HostStubVmAnswer* answer)
//           builds the call record (module 31, the position, the count, this call
//           interface), installs nothing else, calls the stub with the arguments (one
//           storage pointer each, declared and further ones) and answers the stub's answer
//   void    HostStub_SetArgumentReader(HostStubArgumentReader reader)
//           how the call interface reads argument storage as text or as a language value
//           (the storage's layout is the caller's): kind 1 fills a text, kind 2 a value;
//           without a reader, arguments exist but are not read. HostStub_Reset removes it.
//   void    HostStub_SetCodeOwner(void* facade)
//           the element (its CElementFacade*, borrowed) whose code the calls run in, as
//           GetCodeOwner answers it; null: none. HostStub_Reset forgets it.
//   void    HostStub_SetObjectTexts(const char16_t* imageText, const char16_t* conversionPrefix)
//           the text the call interface makes of an image value without text (null: it
//           makes none), and the prefix its text conversion puts in front of a text
//           (null: it offers no conversion; an empty text does not convert).
//           HostStub_Reset removes both.
// Structures (CreateStructure) describe themselves in a result of code 0x8C (or 0x8B):
// their members joined by '|', a text or an integer as it is, a facade as its name in
// brackets, an unset member as '-'; the execution answer "CreateStructure" 0 refuses them,
// and "GatherArguments" 0 refuses gathering (recorded with the number -1), as does a
// reader that cannot gather.
// Calls are recorded as "VM.SetResult" (result type), "VM.GetArgumentText" and
// "VM.GetArgumentValue" (position), "VM.GatherArguments" (the first position, the number
// gathered; the reader's description), "VM.CreateStructure" (member count), "VM.BeginWait"
// and "VM.EndWait", "VM.GetImageValueText", "VM.GetTextConverter" and "VM.Convert" (the
// text).
#include <stdint.h>

// What one call left behind.
struct HostStubVmAnswer {
  int32_t nStubAnswer;        // 0 handled, 1 forwarded
  int32_t nResultCount;       // SetResult calls
  uint32_t nResultType;       // type code of the last one
  int64_t nInteger;           // codes 1 and 8 (32 bits, sign-extended) and 9 (64 bits); a facade's
                              // address for code 0x39
  int32_t bNullText;          // a text result that was the null pointer
  char szText[256];           // UTF-8 of a text result (codes 19, 28, 121, 126, 130), cut to fit;
                              // for a value (code 0x1F) "type <its type code>", its first word in nInteger
  uint32_t nModuleNumber;     // the call record after the call
  uint32_t nFunctionPosition;
  char szValueText[256];      // a value (code 0x1F) that is a wide text: its UTF-8, cut to fit
};

// Kind 3 asks whether the argument is an array of values: the reader fills a
// `const CValueArray*` and answers 1 for an array, 0 otherwise.
// Kind 4 gathers several arguments into one value (GatherArguments): the storage is a
// HostStubGathered, `out` the value to fill; the reader answers 1 when it made the
// value, and describes what it gathered in szDescription.
enum { kHostStubReadText = 1, kHostStubReadValue = 2, kHostStubReadArray = 3, kHostStubGatherValues = 4 };
struct HostStubGathered {
  void* const* storages;  // the arguments' storage, in order
  uint32_t count;
  char szDescription[256];
};
typedef int32_t (*HostStubArgumentReader)(void* storage, int32_t kind, void* out);
typedef int32_t (*HostStubCallEntryStubFn)(void*, void*, uint32_t, void* const*, uint32_t, struct HostStubVmAnswer*);
typedef void (*HostStubSetArgumentReaderFn)(HostStubArgumentReader);
typedef void (*HostStubSetCodeOwnerFn)(void*);

#ifdef __cplusplus
#include "platform/Module.h"

namespace qz::standin {

class HostVmCallClient {
 public:
  explicit HostVmCallClient(platform::ModuleHandle module)
      : m_call(platform::GetModuleFunction<HostStubCallEntryStubFn>(module, "HostStub_CallEntryStub")),
        m_setReader(platform::GetModuleFunction<HostStubSetArgumentReaderFn>(module, "HostStub_SetArgumentReader")),
        m_setCodeOwner(platform::GetModuleFunction<HostStubSetCodeOwnerFn>(module, "HostStub_SetCodeOwner")) {}

  bool IsLoaded() const { return m_call && m_setReader && m_setCodeOwner; }
  int32_t Call(void* stub, void* component, uint32_t functionPosition, void* const* arguments, uint32_t count,
               HostStubVmAnswer& answer) const {
    return m_call(stub, component, functionPosition, arguments, count, &answer);
  }
  void SetArgumentReader(HostStubArgumentReader reader) const { m_setReader(reader); }
  void SetCodeOwner(void* facade) const { m_setCodeOwner(facade); }

 private:
  HostStubCallEntryStubFn m_call;
  HostStubSetArgumentReaderFn m_setReader;
  HostStubSetCodeOwnerFn m_setCodeOwner;
};

}  // namespace qz::standin
#endif
