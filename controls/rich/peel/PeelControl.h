#pragma once
// CPeelControl: the peel (PEEL), a button whose value is an image or resource path,
// reduced to the site's resource path whenever the pending value is applied, and
// which carries a mode word. The mode is stored, saved and handed out; the browser
// gives it its meaning.
#include <cstdint>

#include "controls/basic/button/ButtonControl.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "foundation/values/Value.h"

namespace qz {

inline constexpr int32_t kPeelVersion = 15002;
inline constexpr int32_t kPeelOldestVersion = 15001;
inline constexpr int32_t kPeelNewestVersion = 15099;
// The version whose value kept its 8-bit texts as they were.
inline constexpr int32_t kPeelNarrowTextVersion = 15001;
inline constexpr int32_t kPeelDefaultMode = 3;

#define QZ_PEEL_PROPERTIES(X) \
  X(1, Value, GetSet, 15)     \
  X(34, Image, GetSet, 15)

class CPeelControl : public CButtonControl {
 public:
  explicit CPeelControl(CElement* owner) : CButtonControl(owner) {}

  int32_t GetTypeCode() const override { return kTypePeel; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  // The button's, with the value's size.
  uint32_t GetMemoryFootprint(int32_t unused) override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;

  // Property 34 is property 1.
  QZ_KIND_ACCESSORS(QZ_PEEL_PROPERTIES)

  // The button's; a value it applied becomes its resource path (answers 1), else 0.
  int32_t ApplyPendingValue(int32_t flags) override;

  // Block 15002: the mode and the value.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  const CValue& GetPeelValue() const { return m_oValue; }
  int32_t m_nMode = kPeelDefaultMode;

 private:
  CValue m_oValue;
};

}  // namespace qz
