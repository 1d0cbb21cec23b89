#pragma once
// CHsControl: the collapsible pane (HS), a cell that is open or closed and keeps one
// height for each state (the closed one never above the open one). Its state is its
// value (property 1), the inverse state property 127; the initial state (property 16)
// is taken when the pending value is applied.
#include <cstdint>

#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/tables/cell/CellControl.h"

namespace qz {

inline constexpr int32_t kHsVersion = 1101;
inline constexpr int32_t kHsOldestVersion = 1100;
inline constexpr int32_t kHsNewestVersion = 1200;
// Flag of ApplyPendingValue: the initial state is taken.
inline constexpr int32_t kHsApplyInitialState = 8;

#define QZ_HS_PROPERTIES(X)      \
  X(1, Value, GetSet, 15)        \
  X(5, Height, Set, 0)           \
  X(16, PendingValue, GetSet, 0) \
  X(96, HtmlCaption, GetSet, 0)  \
  X(127, AbsoluteY, GetSet, 15)

class CHsControl : public CCellControl {
 public:
  explicit CHsControl(CElement* owner) : CCellControl(owner, 0) {}

  int32_t GetTypeCode() const override { return kTypeHs; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;

  QZ_KIND_ACCESSORS(QZ_HS_PROPERTIES)

  // The plain control's; with kHsApplyInitialState the initial state is taken; the
  // height becomes the one of the state, the closed one kept at most the open one.
  int32_t ApplyPendingValue(int32_t flags) override;

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  // This level's block alone (after the levels below): in the page-description form
  // the version and four words come before the block's length.
  void LoadHsLevel(CSerialStream& stream, const CSerialOptions& options);

  bool IsOpen() const { return m_bOpen != 0; }
  void SetOpen(bool open) { m_bOpen = open ? 1 : 0; }
  int32_t GetClosedHeight() const { return m_nClosedHeight; }
  int32_t GetOpenHeight() const { return m_nOpenHeight; }
  // No check.
  void SetClosedHeight(int32_t height) { m_nClosedHeight = height; }
  // The closed height is lowered to a smaller open height.
  void SetOpenHeight(int32_t height);

  int32_t m_bInitialOpen = 1;
  int32_t m_nSetting1 = 0;
  int32_t m_nSetting2 = 1;

 private:
  int32_t m_bOpen = 1;
  int32_t m_nClosedHeight = 24;
  int32_t m_nOpenHeight = 200;
};

}  // namespace qz
