#include "engine/kinds/LooperClientState.h"

#include "controls/loopers/LooperControl.h"
#include "engine/browser/HostValueAnswer.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

// The list part of the AJAX answer (client mode 1): the table family's writer answers it.
constexpr int32_t kQueryLooperListPart = 17;

}  // namespace

CLooperClientState::CLooperClientState(CLooperControl& looper, bool looperFlag)
    : CTableClientState(looper), m_looper(looper), m_bLooperFlag(looperFlag) {}

int32_t CLooperClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  if (!m_bLooperFlag) return 1;
  return CTableClientState::WriteStateMembers(last, writer);
}

int32_t CLooperClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  switch (descriptor.GetKind()) {
    case kQueryCurrentRow:
      if (!m_bLooperFlag) break;
      answer.oValue.SetInt64(m_looper.GetCurrentRow() + 1);
      answer.nFlags |= CHostValueAnswer::kFlagValue;
      return 1;
    case kQueryTableStateText:
      if (m_bLooperFlag) break;
      // The LLOOP's writer keeps no state: an empty text.
      RequireRefOk(answer.oValue.SetText(u""));
      answer.nFlags |= CHostValueAnswer::kFlagsNoAnswer;
      return 1;
    case kQueryLooperListPart:
      if (!m_bLooperFlag) return 0;
      break;
    default: break;
  }
  return CTableClientState::WriteValue(descriptor, answer);
}

}  // namespace qz
