#pragma once
// Two pane-list kinds without selection: the navigation control (NAV), which always
// holds its three items, and the DISP control, an ordered list of panes with settings
// the browser's layout reads (it keeps, saves and hands them out).
#include <cstdint>

#include "controls/rich/panes/PaneListControl.h"

namespace qz {

inline constexpr int32_t kNavVersion = 21001;
inline constexpr int32_t kNavNewestVersion = 21099;
inline constexpr int32_t kNavItemCount = 3;

inline constexpr int32_t kDispVersion = 23005;
inline constexpr int32_t kDispOldestVersion = 23002;
inline constexpr int32_t kDispNewestVersion = 23099;

#define QZ_NAV_PROPERTIES(X)  \
  X(14, Occurrence, Base, 0) \
  X(35, Alias, Base, 0)

class CNavControl : public CPaneListControl {
 public:
  explicit CNavControl(CElement* owner);

  int32_t GetTypeCode() const override { return kTypeNav; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  CElement* CreateItem() override;
  // The plain control's preparation once, then each item's.
  void PrepareOutput(int32_t argument) override;
  // 1 to 3; another number 310038 naming the count 3.
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;
  void GetProperty14(CValue& result) override;

  // No selection and a fixed list: the item rules do nothing.
  void OnItemRemoved(int32_t) override {}
  void OnItemsCleared() override {}
  void OnItemsSwapped(int32_t, int32_t) override {}
  void OnItemsLoaded() override {}
  void OnItemInserted(int32_t) override {}
  void ChooseDefaultSelection() override {}

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};

#define QZ_DISP_PROPERTIES(X)  \
  X(14, Occurrence, Base, 0)  \
  X(35, Alias, Base, 0)       \
  X(128, PaneLayoutFlag, GetSet, 0) \
  X(129, PaneLayoutNumber, GetSet, 0)

class CDispControl : public CPaneListControl {
 public:
  explicit CDispControl(CElement* owner) : CPaneListControl(owner) { m_nSelected = 1; }

  int32_t GetTypeCode() const override { return kTypeDisp; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  CElement* CreateItem() override;
  // Kind 46: whether a pane is visible by itself; other kinds: the element's empty
  // default answer.
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;
  // Its own visibility and at least one pane's.
  int32_t IsVisibleSelf() override;
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;

  void OnItemRemoved(int32_t) override {}
  void OnItemsCleared() override {}
  void OnItemsSwapped(int32_t, int32_t) override {}
  void OnItemsLoaded() override {}
  void OnItemInserted(int32_t) override {}
  void ChooseDefaultSelection() override {}

  QZ_KIND_ACCESSORS(QZ_DISP_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  bool HasVisiblePane();
  // Property 128 lives in the pane list's selection word, which this kind does not use.
  int32_t GetSetting128() const { return m_nSelected; }

  int32_t m_nOption1 = 3;
  int32_t m_nOption2 = 1;
  int32_t m_nOption3 = 0;
  int32_t m_nOption4 = 0;
  int64_t m_llOption5 = -1;
  int32_t m_nProperty129 = 6;
};

}  // namespace qz
