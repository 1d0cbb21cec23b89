#pragma once
// CLooperClientState: what the browser keeps of a looper, through the table family's
// writer: the rows' cells in client mode 2 and the state text (value kind 19). With
// the looper flag (the LOOP kind) it also answers the looper's current row (kind 9);
// without it (the LLOOP kind) its row operations write nothing.
#include <cstdint>

#include "engine/kinds/TableClientState.h"

namespace qz {

class CLooperControl;

// Value query kinds of the table family.
inline constexpr int32_t kQueryCurrentRow = 9;
inline constexpr int32_t kQueryTableStateText = kQueryTableState;

class CLooperClientState final : public CTableClientState {
 public:
  CLooperClientState(CLooperControl& looper, bool looperFlag);

  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;

  bool HasLooperFlag() const { return m_bLooperFlag; }

 private:
  CLooperControl& m_looper;
  bool m_bLooperFlag;
};

}  // namespace qz
