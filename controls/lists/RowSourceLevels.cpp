// Switching a row source to one level of a tree-view table's linked levels: the rows of
// a tree read from several files each belong to the file of their level, and what is
// done to a row afterwards (writing its record back, deleting it) goes to that file.
#include <string>

#include "controls/lists/RowSourceBase.h"
#include "controls/lists/TreeLinkDescription.h"

namespace qz {

bool CRowSourceBase::SwitchToLevel(int32_t level) {
  ITreeLinkDescription* link = m_pClient ? m_pClient->GetLinkDescription() : nullptr;
  if (!link || level < 0) return false;
  std::u16string file;
  std::u16string order;
  // A recursive link reads one file at every level.
  if (!NamesOf(level, &file, &order, nullptr, nullptr, nullptr)) return false;
  link->SetCurrentContent(file.c_str());
  // Memory content keeps its names: its elements carry their own content.
  static_cast<void>(SetSource(file.c_str(), order.c_str()));
  return true;
}

}  // namespace qz
