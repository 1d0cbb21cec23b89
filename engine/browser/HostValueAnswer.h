#pragma once
// What the host hands to a value query of a client-state writer or to the image
// information cache: the host's answer record (a language value, a narrow text pointer
// and a flags word), and the query descriptor.
#include <cstdint>

#include "foundation/values/Value.h"

namespace qz {

// The host's answer record.
struct CHostValueAnswer {
  CValue oValue;
  const char* pszText = nullptr;
  uint32_t nFlags = 0;

  // Bit 0: the value holds the answer; bits 0 and 1 together: no answer.
  static constexpr uint32_t kFlagValue = 1;
  static constexpr uint32_t kFlagsNoAnswer = 3;

  // The empty answer: no value, both low flag bits, the empty text.
  void SetNoAnswer() {
    oValue.Clear();
    nFlags |= kFlagsNoAnswer;
    pszText = "";
  }
};

// The host's query descriptor: the kind of value asked for and its argument.
class IValueQuery {
 public:
  virtual int32_t GetKind() = 0;                // operation 1
  virtual const char16_t* GetArgument() = 0;    // operation 2 (a palette name for kind 18)

 protected:
  ~IValueQuery() = default;
};

}  // namespace qz
