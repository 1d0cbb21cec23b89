#pragma once
// A host information query of a kind that its client-state writer answers (the AJAX
// answer's client parts 14 and 15 and the kind's own value kinds): the writer's answer
// becomes the query's result. A writer that cannot answer (out of memory included)
// gives no answer rather than a part left out.
#include <cstdint>

#include "controls/framework/element/HostQuery.h"
#include "engine/browser/ClientState.h"
#include "engine/browser/HostValueAnswer.h"

namespace qz {

class CClientStateKindQuery final : public IValueQuery {
 public:
  CClientStateKindQuery(int32_t kind, const char16_t* argument) : m_kind(kind), m_argument(argument) {}
  int32_t GetKind() override { return m_kind; }
  const char16_t* GetArgument() override { return m_argument; }

 private:
  int32_t m_kind;
  const char16_t* m_argument;
};

inline int32_t AnswerFromClientState(CClientState& state, int32_t kind, CQueryAnswer& answer,
                                     const char16_t* argument = nullptr) {
  CClientStateKindQuery asked(kind, argument);
  CHostValueAnswer written;
  if (!state.WriteValue(asked, written)) {
    answer.SetNoAnswer();
    return 0;
  }
  answer.oResult.Assign(written.oValue);
  return 1;
}

}  // namespace qz
