#pragma once
// The popup (POPUP, kind 90): a control template that starts hidden and that the
// language's popup functions show on demand, with its mode and delay. The CMP control
// (kind 121): the composite layer on a plain control, with three texts of its own
// (properties 119, 120, 121).
#include <cstdint>
#include <string>

#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/rich/composite/CompositeControl.h"
#include "controls/rich/composite/CompositeLayer.h"

namespace qz {

// Saved blocks.
inline constexpr int32_t kPopupVersion = 17101;
inline constexpr int32_t kPopupOldestVersion = 17100;
inline constexpr int32_t kPopupNewestVersion = 17199;
inline constexpr int32_t kCmpVersion = 22002;
inline constexpr int32_t kCmpOldestVersion = 22001;
inline constexpr int32_t kCmpNewestVersion = 22099;
// What a new popup holds.
inline constexpr int32_t kPopupDefaultMode = 1;
inline constexpr int32_t kPopupDefaultDelay = 60;

class CPopupControl : public CControlTemplate {
 public:
  explicit CPopupControl(CElement* owner);

  int32_t GetTypeCode() const override { return kTypePopup; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  int32_t GetPopupMode() const { return m_nPopupMode; }
  void SetPopupMode(int32_t mode) { m_nPopupMode = mode; }
  // Used by the popup functions only in mode 0.
  int32_t GetPopupDelay() const { return m_nPopupDelay; }
  void SetPopupDelay(int32_t delay) { m_nPopupDelay = delay; }

 private:
  int32_t m_nPopupMode = kPopupDefaultMode;
  int32_t m_nPopupDelay = kPopupDefaultDelay;
};

using CCmpControlBase = TCompositeLayer<CControl>;

// The properties CCmpControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_CMP_PROPERTIES(X) \
  X(119, CssCode, GetSet, 0) \
  X(120, HtmlCode, GetSet, 0) \
  X(121, JsCode, GetSet, 0)

class CCmpControl : public CCmpControlBase {
 public:
  explicit CCmpControl(CElement* owner) : CCmpControlBase(owner, 0) {}

  int32_t GetTypeCode() const override { return kTypeCmp; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // The static text's facade: the control facade's operations.
  CElementFacade* CreateFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  QZ_KIND_ACCESSORS(QZ_CMP_PROPERTIES)

  const std::u16string& GetText(int32_t i) const { return m_asTexts[static_cast<size_t>(i)]; }

 private:
  void SetTextOf(int32_t i, const CValue& value);
  void GetTextOf(int32_t i, CValue& result);

  std::u16string m_asTexts[3];
};

}  // namespace qz
