#pragma once
// CInlineFrameControl: the inline frame (IFRM, type 27), which shows another page or
// an external address inside the page. When its source names a loaded page of the
// site, the address it answers to show (property 21) is this page's address with the
// refresh action and the found page's parameter, so that the frame shows the live
// page instead of loading it anew.
//
// Its engine side (the page names, the loaded pages, the page address) lives in
// engine/kinds/InlineFrameKind.cpp, which also makes the registry's elements of the
// kind.
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"

namespace qz {

// The saved block.
inline constexpr int32_t kInlineFrameVersion = 1002;
inline constexpr int32_t kInlineFrameOldestVersion = 1001;
inline constexpr int32_t kInlineFrameNewestVersion = 1100;

// The properties CInlineFrameControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_INLINE_FRAME_PROPERTIES(X) \
  X(1, Value, GetSet, 15)             \
  X(16, PendingValue, GetSet, 0)      \
  X(21, DisplayedValue, Get, 15)      \
  X(38, Url, GetSet, 15)

class CInlineFrameControl : public CControl {
 public:
  explicit CInlineFrameControl(CElement* owner) : CControl(owner, 0) {}

  int32_t GetTypeCode() const override { return kTypeInlineFrame; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  uint32_t GetMemoryFootprint(int32_t unused) override;

  const std::u16string& GetSource() const { return m_source; }
  bool HasSource() const { return m_bHasSource != 0; }
  void SetPlainAmpersand(bool on) { m_bPlainAmpersand = on ? 1 : 0; }
  bool GetPlainAmpersand() const { return m_bPlainAmpersand != 0; }
  // The facade's source: the text as pending value (property 16), then the source
  // flag from whether it is empty.
  void SetSourceText(std::u16string_view text);
  // The source when it names a page of the site (not a web address, not a path from
  // the root, classified as a site page); empty otherwise and with host flag 4.
  std::u16string GetLocalPageName();

  // The address of the refresh of a loaded page: `pageAddress` + "?QZ_ACTION_=REFRESH",
  // the separator ("&" or "&amp;"), then name "=" parameter, both percent-encoded
  // from their UTF-8 bytes (every byte but letters, digits and "-._~").
  static std::string ComposeRefreshAddress(std::string_view pageAddress, bool plainAmpersand,
                                           std::u16string_view pageName, std::u16string_view parameter);

  QZ_KIND_ACCESSORS(QZ_INLINE_FRAME_PROPERTIES)
  // The address to show.

  // Block 1002: the source as pending value when one was set, else empty.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  // What the engine answers (no engine: no site pages, no loaded pages, no address).
  // Whether the name designates a page of the site.
  virtual bool IsSitePageName(const std::u16string& /*name*/) { return false; }
  // The loaded page of that name: its name and parameter text.
  virtual bool FindLoadedPage(const std::u16string& /*name*/, std::u16string& /*pageName*/,
                              std::u16string& /*parameter*/) {
    return false;
  }
  // The address of the control's page as a narrow text.
  virtual bool GetPageAddress(std::string& /*out*/) { return false; }
  // The control's page runs a request (page flag 0x4): the source page is opened as
  // a nested page call.
  virtual void OpenNestedPage(const std::u16string& /*name*/) {}

 private:
  int32_t m_bPlainAmpersand = 0;
  std::u16string m_source;
  int32_t m_bHasSource = 0;
};

}  // namespace qz
