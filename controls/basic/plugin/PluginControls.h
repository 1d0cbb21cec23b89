#pragma once
// The controls that embed content the browser plays or runs, and the edit fields under
// their own type codes:
// - CFlashControl (FLASH, type 19): a static control whose value is a content reference
//   (a resource path); CFlexControl (FLEX, 48) and CSlControl (SL, 46) are the same
//   control under their own type code and saved level.
// - CJavaAppletControl (JAVA, 15) and CFstcControl (FSTC, 10): edit controls with their
//   own type code and property table; everything else is the edit's.
//
// Saved state: the FLASH level writes block 14001 (empty: the content travels as the
// control level's pending value); FLEX and SL write the FLASH block and then one of
// their own. Older page data marks a FLASH block with the tag 0xA12E45E6 in front; data
// without the tag has no FLASH block. JAVA and FSTC save the edit's level only.
#include <cstdint>

#include "controls/framework/registry/KindProperties.h"
#include "controls/basic/edit/EditControl.h"
#include "controls/basic/static/StaticControl.h"
#include "controls/basic/static/StaticFacades.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "foundation/values/Value.h"

namespace qz {

inline constexpr int32_t kPluginVersion = 14001;
inline constexpr int32_t kPluginNewestVersion = 14099;
// The word in front of a FLASH block in older page data.
inline constexpr uint32_t kPluginLegacyTag = 0xA12E45E6u;

// The properties CFlashControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_PLUGIN_PROPERTIES(X) \
  X(1, Value, GetSet, 15)

class CFlashControl : public CStaticControl {
 public:
  explicit CFlashControl(CElement* owner) : CStaticControl(owner) {}

  int32_t GetTypeCode() const override { return kTypeFlash; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  // The FLASH family's own static facade (CFlashFacade).
  CElementFacade* CreateFacade() override;

  // The content reference, as set (a text is copied once through the wide form).
  QZ_KIND_ACCESSORS(QZ_PLUGIN_PROPERTIES)
  // A copy of the content, narrowed with the system code page for an element that is
  // not Unicode.
  // The control's pending value applied; an applied content becomes a resource path of
  // the site. Answers 1 when a value was applied.
  [[nodiscard]] int32_t ApplyPendingValue(int32_t flags) override;

  const CValue& GetContent() const { return m_oContent; }

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 private:
  CValue m_oContent;
};

// The facade of FLASH, FLEX and SL: a static facade of its own class, so that the host
// tells the plug-ins from the static texts; it has the static facade's operations.
class CFlashFacade final : public CStaticFacade {
 public:
  explicit CFlashFacade(CFlashControl& control) : CStaticFacade(control) {}
};

// FLEX and SL: the FLASH control under another code, with a saved block of their own
// after the FLASH block.
template <int32_t TypeCode>
class CFlashVariant : public CFlashControl {
 public:
  explicit CFlashVariant(CElement* owner) : CFlashControl(owner) {}
  int32_t GetTypeCode() const override { return TypeCode; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};
using CFlexControl = CFlashVariant<kTypeFlex>;
using CSlControl = CFlashVariant<kTypeSl>;

// The properties CJavaAppletControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_APPLET_PROPERTIES(X)   \
  X(1, Value, Base, 15)           \
  X(21, DisplayedValue, Base, 15)

class CJavaAppletControl : public CEditControl {
 public:
  explicit CJavaAppletControl(CElement* owner) : CEditControl(owner) {}
  int32_t GetTypeCode() const override { return kTypeApplet; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};

// The properties CFstcControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_FORMATTED_STATIC_PROPERTIES(X) \
  X(1, Value, Base, 15)                   \
  X(21, DisplayedValue, Base, 15)

class CFstcControl : public CEditControl {
 public:
  explicit CFstcControl(CElement* owner) : CEditControl(owner) {}
  int32_t GetTypeCode() const override { return kTypeFormattedStatic; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};

}  // namespace qz
