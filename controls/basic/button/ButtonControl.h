#pragma once
// The clickable controls: the button (BTN, type 4) and the link (LINK, type 16).
// CButtonControl adds to the control its action part (what a click does) and two texts
// kept from older page data; it is the base of the link and of the image family.
// CLinkControl adds the link address, a prefix put in front of addresses, and decides
// whether its value addresses the link target or its caption.
//
// Their engine side lives in engine/kinds/ButtonKinds.cpp, which also makes the
// registry's elements of these kinds.
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/control/ImageRecord.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {

// The saved blocks.
inline constexpr int32_t kButtonVersion = 7008;
inline constexpr int32_t kButtonOldestVersion = 7001;
inline constexpr int32_t kButtonNewestVersion = 7099;
inline constexpr int32_t kLinkVersion = 20600;
inline constexpr int32_t kLinkOldestVersion = 20600;
inline constexpr int32_t kLinkNewestVersion = 20699;

// The link's flags.
inline constexpr uint32_t kLinkValueIsAddress = 0x1;
inline constexpr uint32_t kLinkHasPrefix = 0x2;

// The properties CButtonControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_BUTTON_PROPERTIES(X) \
  X(38, Url, GetSet, 15)

class CButtonControl : public CControl {
 public:
  explicit CButtonControl(CElement* owner, int32_t actionKind = 1);

  int32_t GetTypeCode() const override { return kTypeButton; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // The 18 rows {property, -1 or 16, flag} the host is answered.
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;

  // Copies the value into the target, a text converted with the control's code page.
  virtual void StoreValue(const CValue& value, CValue& target);

  CImageRecord& Action() { return m_action; }
  const CRefString& GetOldText1() const { return m_oldText1; }
  const CRefString& GetOldText2() const { return m_oldText2; }
  // A new link under the same owner, given this control's state from the button
  // level down, its flags cleared; its facade with one reference (null when none).
  CElementFacade* MakeLinkCopy();

  // Property 38: the action part's first text.
  QZ_KIND_ACCESSORS(QZ_BUTTON_PROPERTIES)

  // Block 7008 with the action part.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  // The button level's load: the version read (0 when the level is not selected).
  int32_t LoadButtonLevel(CSerialStream& stream, const CSerialOptions& options);
  // The button's block of older page data (after the control level): the version read.
  int32_t LoadLegacyButtonBlock(CSerialStream& stream, const CSerialOptions& options);

  CImageRecord m_action;
  CRefString m_oldText1;
  CRefString m_oldText2;
};

// The properties CLinkControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_LINK_PROPERTIES(X) \
  X(1, Value, GetSet, 15)     \
  X(16, PendingValue, Get, 0) \
  X(38, Url, GetSet, 15)

class CLinkControl : public CButtonControl {
 public:
  explicit CLinkControl(CElement* owner) : CButtonControl(owner, 0) {}

  int32_t GetTypeCode() const override { return kTypeLink; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  uint32_t GetMemoryFootprint(int32_t unused) override;

  // The value's text, with the prefix in front when it is set and missing.
  void StoreValue(const CValue& value, CValue& target) override;
  // The pending value becomes the address; the caption is read for the output
  // unless the value is the address.
  void PrepareOutput(int32_t argument) override;
  // A typed pending value becomes the address (property 38, reported unless
  // kApplyNoChange): 1; 0 without one.
  int32_t ApplyPendingValue(int32_t flags) override;

  uint32_t GetLinkFlags() const { return m_linkFlags; }
  void SetValueIsAddress(bool on);
  bool IsValueAddress() const { return (m_linkFlags & kLinkValueIsAddress) != 0; }
  // Sets the prefix (bit 1); clearing it empties the prefix.
  void SetAddressPrefix(bool on, std::u16string_view prefix);
  bool HasAddressPrefix() const { return (m_linkFlags & kLinkHasPrefix) != 0; }
  const std::u16string& GetAddressPrefix() const { return m_addressPrefix; }
  // Clears both flags and the prefix.
  void ResetLinkFlags();
  // A new button under the same owner, given this control's state from the button
  // level down; its facade with one reference (null when none).
  CElementFacade* MakeButtonCopy();

  QZ_KIND_ACCESSORS(QZ_LINK_PROPERTIES)

  // Block 20600: the flags and, with bit 1, the prefix.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  // What older page data holds of the link after the button's block of that version:
  // below 7003 nothing (the value is the address); from 7003 the two flags, the
  // prefix (a text in the older form, code page 1252) with bit 1, and a word.
  void LoadLegacyLinkWords(CSerialStream& stream, int32_t buttonVersion);

 private:
  uint32_t m_linkFlags = 0;
  std::u16string m_addressPrefix;
  CValue m_address;
  CValue m_shownCaption;
};

}  // namespace qz
