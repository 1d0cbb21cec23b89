#pragma once
// The host's information queries (QueryInfo): the query says its kind (and sub-kind
// and name where a kind has them); the element writes its answer.
#include <cstdint>

#include "foundation/values/Value.h"

namespace qz {

class IHostQuery {
 public:
  virtual int32_t GetKind() = 0;         // slot 0
  virtual int32_t GetSubKind() = 0;      // slot 1
  virtual const char16_t* GetName() = 0; // slot 2: the variable a query names

 protected:
  ~IHostQuery() = default;
};

// Query kinds the framework answers.
inline constexpr int32_t kQueryCaption = 24;
inline constexpr int32_t kQueryCloneEvents = 36;
inline constexpr int32_t kQueryAnyChildVisible = 46;
// Synchronised values written as JSON: the variable's value, its JSON object, and its
// JSON object read through the page-engine manager's host object.
inline constexpr int32_t kQueryJsonValue = 38;
inline constexpr int32_t kQueryJsonObject = 44;
inline constexpr int32_t kQueryJsonManagerObject = 45;

class IHostJsonWriter;

// An answer: flag bits 0 and 1 set with an empty result when the element has
// nothing to say.
struct CQueryAnswer {
  static constexpr uint32_t kNoAnswer = 0x3;
  uint32_t nFlags = 0;
  CValue oResult;
  // The host's JSON writer of the JSON queries (38, 44, 45); null for the others.
  IHostJsonWriter* pJsonWriter = nullptr;
  void SetNoAnswer() {
    nFlags |= kNoAnswer;
    RequireRefOk(oResult.SetText(u""));
  }
};

}  // namespace qz
