#pragma once
// CLooperClientState: what the browser keeps of a looper. With the looper flag (the
// LOOP kind) it writes the rows' cells when the browser builds the rows itself
// (client mode 2), answers the looper's current row (kind 9) and the compact state
// text the browser sends back unchanged (kind 19); without it (the LLOOP kind) its
// row operations write nothing.
#include <cstdint>
#include <string>

#include "engine/browser/ClientState.h"

namespace qz {

class CLooperControl;

// Value query kinds of the table family.
inline constexpr int32_t kQueryCurrentRow = 9;
inline constexpr int32_t kQueryTableStateText = 19;

class CLooperClientState final : public CClientState {
 public:
  CLooperClientState(CLooperControl& looper, bool looperFlag);

  // "m_tabLignes": per row {"m_tabCellules": per column {"m_oContenu"}}, in client
  // mode 2 and when the looper shows rows.
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;

  // The state text: the filters (base64, none for a looper), the column numbers
  // separated by ';', then one record per row that starts a group or is hidden:
  // "row.levels!...[.1].", the group states of each break level from the row's.
  std::string StateText() const;
  bool HasLooperFlag() const { return m_bLooperFlag; }

 private:
  CLooperControl& m_looper;
  bool m_bLooperFlag;
};

}  // namespace qz
