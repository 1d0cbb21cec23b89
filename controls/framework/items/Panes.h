#pragma once
// The panes of tab controls (CTabPane) and of the DISP control (CDispPane) and the
// items of banners (CBannerItem): child containers of their control, named and
// aliased after it (PaneNaming.h).
#include <cstdint>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "drawing/styles/FrameStyle.h"

namespace qz {

// The naming rule of panes over a container kind.
template <typename Base>
class CNamedPane : public Base {
 public:
  using Base::Base;
  // The rule renames the pane before its name is read.
  const char16_t* GetName() const override;
  void RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) override;
};

class CTabPane final : public CNamedPane<CCaptionedElement> {
 public:
  static constexpr int32_t kVersion = 12102;
  static constexpr int32_t kOldestVersion = 12100;
  static constexpr int32_t kNewestVersion = 12199;

  explicit CTabPane(CElement* owner) : CNamedPane<CCaptionedElement>(owner, kCaptionPlain) {}

  int32_t GetTypeCode() const override { return 49; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  void SetProperty3(const CValue& value) override;  // "LIBELLE"
  void GetProperty3(CValue& result) override;
  void SetProperty34(const CValue& value) override;  // "IMAGE"
  void GetProperty34(CValue& result) override;
  void SetProperty39(const CValue& value) override;  // "BULLE"
  void GetProperty39(CValue& result) override;
  void SetProperty96(const CValue& value) override;  // "LIBELLEHTML"
  void GetProperty96(CValue& result) override;

  const COwnedString& GetImage() const { return m_sImage; }
  const COwnedString& GetTooltip() const { return m_sTooltip; }

 private:
  void LoadLegacy(CSerialStream& stream, const CSerialOptions& options);

  COwnedString m_sImage;
  COwnedString m_sTooltip;
};

class CBannerItem final : public CNamedPane<CContainerElement> {
 public:
  static constexpr int32_t kVersion = 22101;
  static constexpr int32_t kNewestVersion = 22199;
  // The level's type code in the saved options.
  static constexpr int32_t kLevelType = kTypeNavItem;

  explicit CBannerItem(CElement* owner) : CNamedPane<CContainerElement>(owner) {}

  int32_t GetTypeCode() const override { return 123; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};

// What a DISP pane asks of its control.
class IDispOwner {
 public:
  virtual uint32_t GetDefaultPaneBackColour() = 0;

 protected:
  ~IDispOwner() = default;
};

class CDispPane final : public CNamedPane<CContainerElement> {
 public:
  static constexpr int32_t kVersion = 23101;
  static constexpr int32_t kOldestVersion = 23100;
  static constexpr int32_t kNewestVersion = 23199;

  explicit CDispPane(CElement* owner) : CNamedPane<CContainerElement>(owner), m_oFrame(CFrameStyle::kKindFilled) {}

  int32_t GetTypeCode() const override { return 127; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  // Visible when its own visibility is on and at least one child is visible.
  int32_t IsVisible() override;
  void GetBackColour(uint32_t& colour) override { colour = m_oFrame.GetBackColour(); }
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  void SetProperty11(const CValue& value) override;  // "COULEURFOND"
  void GetProperty11(CValue& result) override;
  void SetProperty18(const CValue& value) override;  // "VISIBLE"
  void GetProperty18(CValue& result) override;
  void SetProperty52(const CValue& value) override;  // "OPACITE": the pane's share
  void GetProperty52(CValue& result) override;

  CFrameStyle& Frame() { return m_oFrame; }

 private:
  CFrameStyle m_oFrame;
};

int32_t CreateTabPane(CElement** out, CElement* parent);
int32_t CreateBannerItem(CElement** out, CElement* parent);
int32_t CreateDispPane(CElement** out, CElement* parent);

}  // namespace qz
