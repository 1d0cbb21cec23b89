#pragma once
// COptionElement: an option of a menu or popup menu: a caption with a link target,
// an image, a tooltip, its own size and, when one of its colours or fonts is set, its
// own font-and-colour set (else the set of the nearest control above it). An attached
// procedure runs when the option is chosen. CPopupMenuOption adds the path of a popup.
#include <cstdint>

#include "controls/framework/control/ImageRecord.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "drawing/fonts/LogFont.h"

namespace qz {

class CFontColourSet;
class CXError;

// A menu (type 18), as its options see it.
class IMenuSite {
 public:
  virtual int32_t GetLinkMode() = 0;

 protected:
  ~IMenuSite() = default;
};

// A menu option (type 55) that holds sub-options.
class IMenuOptionSite {
 public:
  virtual int32_t GetLayoutFlag() = 0;
  virtual int32_t GetOptionWidth() = 0;
  virtual int32_t GetOptionHeight() = 0;

 protected:
  ~IMenuOptionSite() = default;
};

// A control with a font-and-colour set for the items it holds.
class IFontColourSource {
 public:
  // The control's set (borrowed); null when it keeps none.
  virtual CFontColourSet* GetFontColourSet() = 0;

 protected:
  ~IFontColourSource() = default;
};

// One call of a host procedure.
class IHostProcedureCall {
 public:
  virtual void AddParameter(const CValue& value) = 0;
  virtual int32_t Run(CXError* error) = 0;
  virtual void Reset() = 0;
  virtual void Release() = 0;

 protected:
  ~IHostProcedureCall() = default;
};

// A host procedure object kept by an option.
class IHostProcedure {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // A new call (one reference); null when none can be made.
  virtual IHostProcedureCall* PrepareCall() = 0;

 protected:
  ~IHostProcedure() = default;
};

class COptionElement : public CCaptionedElement {
 public:
  static constexpr int32_t kVersion = 709;
  static constexpr int32_t kOldestVersion = 703;
  static constexpr int32_t kNewestVersion = 799;
  static constexpr uint32_t kBitSelected = 0x1;
  static constexpr uint32_t kBitOlder = 0x2;
  static constexpr uint32_t kBitPre707 = 0x4;
  // An option the page's code added while the page ran (clone state 1): saved with the
  // option bits, so that it can still be deleted after the page was restored.
  static constexpr uint32_t kBitAddedByCode = 0x10;
  static constexpr uint32_t kDefaultBackColour = 0x00FFFFFF;
  // Font-and-colour set entries and words the option uses.
  static constexpr int32_t kTextEntry = 0;
  static constexpr int32_t kBackEntry = 1;

  explicit COptionElement(CElement* owner);
  ~COptionElement() override;

  int32_t GetTypeCode() const override { return 57; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  CElementFacade* GetOwnerFacade() override;
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  void GetTextColour(uint32_t& colour) override;
  void GetBackColour(uint32_t& colour) override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  // Query 7: an empty 8-bit text; query 23: "1" when a procedure is attached or the
  // option has sub-options, else "0"; other queries as the captioned level.
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;
  // 1 for an option the page's code added; else as the container.
  int32_t GetCloneState() override;

  void SetProperty1(const CValue& value) override;
  void GetProperty1(CValue& result) override;
  void SetProperty21(const CValue& value) override;
  void GetProperty21(CValue& result) override;
  void SetProperty5(const CValue& value) override;  // "HAUTEUR"
  void GetProperty5(CValue& result) override;
  void SetProperty6(const CValue& value) override;  // "LARGEUR"
  void GetProperty6(CValue& result) override;
  void SetProperty10(const CValue& value) override;  // "COULEUR"
  void GetProperty10(CValue& result) override;
  void SetProperty11(const CValue& value) override;  // "COULEURFOND"
  void GetProperty11(CValue& result) override;
  void GetProperty14(CValue& result) override;       // "OCCURRENCE"
  void SetProperty34(const CValue& value) override;  // "IMAGE"
  void GetProperty34(CValue& result) override;
  void SetProperty38(const CValue& value) override;  // "URL"
  void GetProperty38(CValue& result) override;
  void SetProperty39(const CValue& value) override;  // "BULLE"
  void GetProperty39(CValue& result) override;
  void SetProperty52(const CValue& value) override;  // "OPACITE"
  void GetProperty52(CValue& result) override;
  void SetProperty53(const CValue& value) override;  // "CADRAGEH"
  void GetProperty53(CValue& result) override;
  void SetProperty54(const CValue& value) override;  // "CADRAGEV"
  void GetProperty54(CValue& result) override;
  void SetProperty55(const CValue& value) override;  // "SELECTIONNEE"
  void GetProperty55(CValue& result) override;

  // The font of the option's set (its own, made on first use); a colour other than
  // 0xFBADC0DE also becomes the set's text colour.
  void SetOptionFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText, uint32_t colour);
  // The font of the effective set; false when there is no set.
  bool GetOptionFont(LOGFONTW& font);

  // Keeps the procedure (a reference taken, the previous one released) and a shared
  // copy of the parameter (none for null).
  void AttachProcedure(IHostProcedure* procedure, const CValue* parameter);
  // Without procedure the element's event 26 runs; with one, a call is prepared (with
  // the parameter when there is one), run, reset and released.
  int32_t RunAction(CXError* error);
  // The owner when it is a menu option (type 55), else null.
  CElement* GetOwnerMenuOption() const;

  // The set the option's colours, alignments and opacity use: its own, else the
  // nearest control's; null when there is none.
  CFontColourSet* GetEffectiveFontColours() const;
  CFontColourSet* GetOwnFontColours() const { return m_pFontColours; }
  uint32_t GetOptionBits() const { return m_nOptionBits; }
  CImageRecord& Link() { return m_oLink; }
  const COwnedString& GetImage() const { return m_sImage; }
  const COwnedString& GetTooltip() const { return m_sTooltip; }
  int32_t GetWidth() const { return m_nWidth; }
  int32_t GetHeight() const { return m_nHeight; }
  IHostProcedure* GetProcedure() const { return m_pProcedure; }
  const CValue* GetParameter() const { return m_pParameter; }
  void SetOptionBit(uint32_t bit, bool on) { m_nOptionBits = on ? (m_nOptionBits | bit) : (m_nOptionBits & ~bit); }
  // Sizes a menu option hands down to its sub-options.
  void SetOptionWidth(int32_t width) { m_nWidth = width; }
  void SetOptionHeight(int32_t height) { m_nHeight = height; }
  // The option's own font-and-colour set goes when it equals `set` (it inherits again).
  void DropOwnSetEqualTo(const CFontColourSet& set);
  // The option's own set: takes one reference (null: none), releasing the one it had.
  void SetOwnFontColours(CFontColourSet* set);
  // The linked object cleared: option bit 2 off and the shared empty clone record.
  void ResetLinkedObject();
  // Another option's link target, procedure and parameter, and this one's to it.
  void ExchangeLinkedObject(COptionElement& other);

 protected:
  // The option's own set, made on first need as a copy of the inherited one.
  CFontColourSet& OwnFontColours();
  // After a change: the own set goes when it equals the inherited one again.
  void DropOwnSetIfInherited();
  bool MaySetHeight();
  bool MaySetWidth();
  void LoadLegacy(CSerialStream& stream);
  void TakeProcedureFrom(const COptionElement& other);

  CImageRecord m_oLink;
  COwnedString m_sTooltip;
  COwnedString m_sImage;
  CFontColourSet* m_pFontColours = nullptr;
  uint32_t m_nOptionBits = kBitPre707;
  int32_t m_nWidth = -1;
  int32_t m_nHeight = -1;
  uint32_t m_nDefaultTextColour;
  uint32_t m_nDefaultBackColour = kDefaultBackColour;
  IHostProcedure* m_pProcedure = nullptr;
  CValue* m_pParameter = nullptr;
};

class CPopupMenuOption final : public COptionElement {
 public:
  static constexpr int32_t kPopupVersion = 18300;
  static constexpr int32_t kPopupLastVersion = 18399;
  static constexpr int32_t kPopupType = kTypePopup;

  explicit CPopupMenuOption(CElement* owner);

  int32_t GetTypeCode() const override { return 105; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // The popup named by the path when it is a popup control (a reference the caller
  // releases); null otherwise.
  CElement* FindPopup();
  // The popup's alias; null when there is no popup.
  const char* GetPopupAlias();
  const COwnedString& GetPopupPath() const { return m_sPopup; }
  void SetPopupPath(const char16_t* path) { m_sPopup.Set(path); }
  int32_t GetPopupFlag() const { return m_bPopupFlag; }
  void SetPopupFlag(int32_t flag) { m_bPopupFlag = flag; }

 private:
  COwnedString m_sPopup;
  int32_t m_bPopupFlag = 0;
  CRefBuffer m_sPopupAlias;
};

// The popup option's facade: the option facade and a second interface for the popup
// path and flag.
class CPopupMenuOptionFacade;

int32_t CreateOptionElement(CElement** out, CElement* parent);
int32_t CreatePopupMenuOption(CElement** out, CElement* parent);

}  // namespace qz
