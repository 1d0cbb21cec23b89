// Writing the answer of a tracked AJAX request.
#include "engine/page/Page.h"

namespace qz {

int32_t CPage::WriteRequestAnswer(int32_t /*escape*/, const void* /*result*/, void* /*request*/, void* /*output*/) {
  if (m_nTracking == kTrackIdle) return 0;
  m_nTracking = kTrackIdle;
  // The answer writer is not built yet: nothing is written. The list and the pending
  // answer are released here as after every write, so that nothing stays held.
  m_oAccessList.Clear();
  m_pPendingListAnswer.reset();
  return 0;
}

}  // namespace qz
