#pragma once
// The cell control (CELL, kinds 39 and 84): a rectangle that holds other controls, with
// two texts of its own and a plane state; a table's cell-kind column uses it. The RTA
// control (109) is a cell with a value and caption. CNavItem (115) is an item of a
// navigation control.
#include <cstdint>
#include <string>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/element/PlaneState.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz {

// The container option bit that gives a cell a value and caption (properties 1, 96).
inline constexpr uint32_t kCellHasValue = 0x2;

// Saved blocks.
inline constexpr int32_t kCellVersion = 15004;
inline constexpr int32_t kCellOldestVersion = 15001;
inline constexpr int32_t kCellNewestVersion = 15099;
inline constexpr int32_t kCellExVersion = 17001;
inline constexpr int32_t kCellExNewestVersion = 17099;
inline constexpr int32_t kRtaVersion = 19002;
inline constexpr int32_t kRtaOldestVersion = 19001;
inline constexpr int32_t kRtaNewestVersion = 19099;
inline constexpr int32_t kNavItemVersion = 21101;
inline constexpr int32_t kNavItemNewestVersion = 21199;
// Older page data: the tag after a cell's children that announces its block.
inline constexpr uint32_t kCellBlockTag = 0xA12E45E7u;

class CCellPlaneState final : public CPlaneState {
 public:
  int32_t GetKind() const override { return 2; }
};

// The properties CCellControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_CELL_PROPERTIES(X)   \
  X(1, Value, GetSet, 0)        \
  X(22, SourceName, GetSet, 15) \
  X(23, BrowseItem, GetSet, 15) \
  X(96, HtmlCaption, GetSet, 0)

class CCellControl : public CControl {
 public:
  CCellControl(CElement* owner, int32_t captionMode);
  explicit CCellControl(CElement* owner) : CCellControl(owner, 0) {}

  int32_t GetTypeCode() const override { return kTypeCell; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CPlaneState* GetPlaneState() override { return &m_oPlaneState; }
  void PrepareOutput(int32_t argument) override;
  // The plane number's low byte to the plane state; answers true.
  bool OnPlaneChanged(int32_t plane);

  bool HasValue() const { return (GetOptions() & kCellHasValue) != 0; }
  const std::u16string& GetText1() const { return m_sText1; }
  const std::u16string& GetText2() const { return m_sText2; }

  QZ_KIND_ACCESSORS(QZ_CELL_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  // The cell level's block; older page data without the tag after the children has
  // none (the texts stay as they are).
  void LoadCellLevel(CSerialStream& stream, const CSerialOptions& options);

  CCellPlaneState m_oPlaneState;
  int32_t m_nWord1 = 1;
  int32_t m_nWord0 = 0;
  std::u16string m_sText1;
  std::u16string m_sText2;
};

class CCellControlEx : public CCellControl {
 public:
  explicit CCellControlEx(CElement* owner) : CCellControl(owner, 0) {}
  int32_t GetTypeCode() const override { return kTypeCellEx; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};

// The properties CRtaControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_RTA_PROPERTIES(X)   \
  X(1, Value, Base, 15)        \
  X(22, SourceName, Base, 15)  \
  X(23, BrowseItem, Base, 15)  \
  X(96, HtmlCaption, Base, 15)

class CRtaControl : public CCellControl {
 public:
  explicit CRtaControl(CElement* owner);
  int32_t GetTypeCode() const override { return kTypeRta; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};

class CNavItem : public CContainerElement {
 public:
  explicit CNavItem(CElement* owner) : CContainerElement(owner) {}
  int32_t GetTypeCode() const override { return kTypeNavItem; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // The item's 0-based position among the navigation control's children; 0 when
  // absent.
  int32_t GetPositionIn(CContainerElement* navigation) const;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};

}  // namespace qz
