#pragma once
// The composite control (SC, kind 40): a cell whose code runs in a context of its own
// (CompositeLayer.h). The control template (CTPL, kinds 42 and 43) is a composite that
// the designer reuses: kind 42 is its unnamed variant, the content of a template file.
#include <cstdint>

#include "controls/framework/registry/ControlTypeList.h"
#include "controls/rich/composite/CompositeLayer.h"
#include "controls/tables/cell/CellControl.h"

namespace qz {

class CByteBuffer;

// Saved blocks.
inline constexpr int32_t kCompositeVersion = 12101;
inline constexpr int32_t kCompositeOldestVersion = 12100;
inline constexpr int32_t kCompositeNewestVersion = 12199;
inline constexpr int32_t kCompositeMarker = static_cast<int32_t>(0xDB3450A5u);
inline constexpr int32_t kTemplateVersion = 12001;
inline constexpr int32_t kTemplateOldestVersion = 12001;
inline constexpr int32_t kTemplateNewestVersion = 12100;
inline constexpr int32_t kTemplateMarker = static_cast<int32_t>(0xA12E45E8u);
// The template's flag word: bit 0 marks the unnamed variant (kind 42).
inline constexpr uint32_t kTemplateUnnamed = 0x1;

using CCompositeControlBase = TCompositeLayer<CCellControl>;

class CCompositeControl : public CCompositeControlBase {
 public:
  explicit CCompositeControl(CElement* owner) : CCompositeControlBase(owner) {}

  int32_t GetTypeCode() const override { return kTypeComposite; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  // Property 96 is not the composite's.
  void SetProperty96(const CValue& value) override;
  void GetProperty96(CValue& result) override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};

class CControlTemplate : public CCompositeControl {
 public:
  explicit CControlTemplate(CElement* owner) : CCompositeControl(owner) {}

  // The unnamed variant is the content kind of a template file.
  int32_t GetTypeCode() const override {
    if (IsUnnamed()) return kTypeTemplateContent;
    return kTypeTemplate;
  }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  // The cell's property 96 again.
  void SetProperty96(const CValue& value) override { CCellControl::SetProperty96(value); }
  void GetProperty96(CValue& result) override { CCellControl::GetProperty96(result); }
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  bool IsUnnamed() const { return (m_nTemplateFlags & kTemplateUnnamed) != 0; }
  void SetUnnamed(bool on) { m_nTemplateFlags = on ? (m_nTemplateFlags | kTemplateUnnamed) : (m_nTemplateFlags & ~kTemplateUnnamed); }
  // The composite level's state (children and common settings) without the template's
  // own flag word, into and out of a byte buffer.
  void SaveCompositeToBuffer(CByteBuffer& buffer);
  void LoadCompositeFromBuffer(const CByteBuffer& buffer);

 private:
  uint32_t m_nTemplateFlags = 0;
};

}  // namespace qz
