#pragma once
// CControl: the base of every control kind. It adds to the visual level the pending
// value (property 16, handed to the kind's value setter at output time), the control
// texts, the plane membership, the page link kept current as the control moves, the
// position and size checks of code that moves controls, and the operations the page
// engine calls on every control.
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/framework/binding/DataBinding.h"
#include "controls/framework/control/VisualElement.h"

namespace qz {

class CElementFacade;
class IBrowserProcedureCall;
class CXError;
class CStyleRecord;
struct CKeptStateSave;

// A sorted list (ascending, duplicates allowed) of signed 32-bit numbers. Most lists
// stay empty: the numbers are made at the first one.
class CNumberList {
 public:
  void Insert(int32_t number);
  bool Contains(int32_t number) const;
  bool IsEmpty() const { return !m_pNumbers || m_pNumbers->empty(); }
  void Clear() { m_pNumbers.reset(); }
  const std::vector<int32_t>& Numbers() const;

 private:
  std::unique_ptr<std::vector<int32_t>> m_pNumbers;
};

// The refresh record of a table refresh under way for a control (owned by the table).
struct CRefreshRecord {
  int32_t bPending = 0;
};

class CControl : public CVisualElement {
 public:
  CControl(CElement* owner, int32_t captionState);
  ~CControl() override;

  // Binding flags (the flag word of the control's binding).
  static constexpr uint32_t kBindLegacyPosition = 1u << 1;
  static constexpr uint32_t kBindResetPosition = 1u << 2;
  static constexpr uint32_t kBindMayMoveX = 1u << 4;
  static constexpr uint32_t kBindMayMoveY = 1u << 5;
  static constexpr uint32_t kBindMayResizeWidth = 1u << 6;
  static constexpr uint32_t kBindMayResizeHeight = 1u << 7;
  static constexpr uint32_t kBindInLooperRow = 1u << 8;
  static constexpr uint32_t kBindUnicode = 1u << 9;
  static constexpr uint32_t kInitialBindingFlags = 9;
  // Flag of ApplyPendingValue: record no change for the page.
  static constexpr int32_t kApplyNoChange = 0x10000;


  // --- Overrides of the element interface ---
  CElementFacade* CreateFacade() override;
  CControl* AsControl() override { return this; }
  int32_t IsInCurrentPlane() override;
  IPageSite* GetPage() override { return m_pPage; }
  int32_t GetUnicodeOption() override { return (m_nBindingFlags & kBindUnicode) != 0; }
  int32_t IsUnicodeElement() override;
  uint32_t GetMemoryFootprint(int32_t unused) override;
  void GetTextColour(uint32_t& colour) override { colour = m_nTextColour; }
  void GetBackColour(uint32_t& colour) override { colour = m_nBackColour; }
  void GetEffectiveBackColour(uint32_t& colour) override { colour = m_nBackColour; }
  // One entry: the identifier 12 (every control has the state property).
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  void Refresh(int32_t first, int32_t second) override;
  void PrepareOutput(int32_t argument) override;
  void Detach(void* record) override;
  void OnOwnerChanged() override;
  // The font of the style record's caption; without a style record, CXPropNomImplemente.
  void SetFont(const LOGFONTW& font, const char16_t* sizeText, const char16_t* faceText, uint32_t colour) override;
  void GetFont(LOGFONTW& font, CRefString* sizeText, CRefString* faceText) override;
  // The page link follows the owner.
  void SetOwner(CElement* owner) override;
  void ForgetPage(CElement* page) override;
  void RefreshValue(int32_t first, int32_t second) override;
  // The type code (the third options word, or the own code), the visual levels'
  // blocks, then the control block (627). With the older-layout bit, the load reads
  // the older control block instead, with everything the common levels hold.
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  bool SavesTypeCode() const override { return true; }
  // The binding resolved again (a variable binding is bound, an item path re-parsed):
  // 1 when it resolved, 0 with the reason in the error object.
  [[nodiscard]] int32_t ResolveBinding(CXError* error) override;
  // A new binding text, or "new=old" to rename the data source old of the binding.
  [[nodiscard]] int32_t ApplyBindingText(const char16_t* text, CXError* error) override;
  // Kinds 24, 36 and 46 as the captioned and container levels; other kinds through
  // the painter's query interface, else the container level.
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;

  // --- Operations this level appends ---
  // Hands the pending value to the value setter (property 1; a missing setter is
  // passed over) and, without kApplyNoChange, records a change of property 1 for the
  // page. 0 when there is no pending value.
  [[nodiscard]] virtual int32_t ApplyPendingValue(int32_t flags);
  // The bound variable or item into the control, and the control's value back to
  // it: 1, or 0 when the host refused (its reason in the error object).
  [[nodiscard]] virtual int32_t ReadBoundValue(CXError* error);
  [[nodiscard]] virtual int32_t WriteBoundValue(CXError* error);
  // Event 12 (initialisation) with the page's tracking state as run mode.
  virtual int32_t RunInitEvent();
  virtual void FillFromBinding() {}
  // The control when the text equals the binding name (ignoring case and accents).
  virtual CControl* MatchesBindingName(const char16_t* text);
  virtual CRefreshRecord* ExchangeRefreshRecord(CRefreshRecord* record);
  virtual void SetRefreshRecord(CRefreshRecord* record) {
    if (m_pControlRare || record) ControlRare().pRefreshRecord = record;
  }
  virtual void OnRefreshEntry1(void* /*entry*/) {}
  virtual void OnRefreshEntry(void* /*entry*/) {}
  virtual void* GetFormatObject() { return nullptr; }
  // Hands the error to the host execution object's error sink (nothing without one).
  virtual void ReportToHost(const CXError& error);
  // Wraps an error of a procedure or data access the control called: copied into the
  // error object (or a local one) with the message 310136 (flag set) or 310085 naming
  // `name` and the inner message; when no error object was given and the inner code
  // is not 70420, the control's ReportToHost hands it to the host. Never throws.
  static void ReportWrappedError(CControl* control, bool flag, const char16_t* name, CXError* error,
                                 const CXError& inner);
  virtual int32_t OnOutputPass1(int32_t /*b*/) { return 1; }
  virtual int32_t OnOutputPass2(int32_t /*a*/, int32_t /*b*/) { return 1; }
  virtual void OnTreeChanged(CElement* /*changed*/, CElement* /*other*/) {}

  // A server procedure of the control called from the browser: hands the posted
  // parameters to the host, runs the procedure and sends its answer (BrowserProcedure.h).
  // A CXError of the host's run ends the request tracking started here and passes on.
  void AnswerBrowserProcedureCall(IBrowserProcedureCall& call);

  // The setter of property 3: the value, as wide text, becomes a plain caption (in host
  // mode 4 an empty text leaves a caption whose state is not 0).
  void SetCaption(const CValue& value);

  // --- Property accessors of this level ---
  void GetProperty2(CValue& result) override;        // type number
  void SetProperty3(const CValue& value) override;   // "LIBELLE"
  void GetProperty3(CValue& result) override;
  void SetProperty17(const CValue& value) override;  // "TITRE"
  void GetProperty17(CValue& result) override;
  void SetProperty96(const CValue& value) override;  // "LIBELLEHTML"
  void GetProperty96(CValue& result) override;
  void SetProperty5(const CValue& value) override;   // "HAUTEUR"
  void GetProperty5(CValue& result) override;
  void SetProperty6(const CValue& value) override;   // "LARGEUR"
  void GetProperty6(CValue& result) override;
  void SetProperty10(const CValue& value) override;  // "COULEUR"
  void GetProperty10(CValue& result) override;
  void SetProperty11(const CValue& value) override;  // "COULEURFOND"
  void GetProperty11(CValue& result) override;
  void SetProperty16(const CValue& value) override;  // pending value
  void GetProperty16(CValue& result) override;
  void SetProperty18(const CValue& value) override;  // "VISIBLE"
  void GetProperty18(CValue& result) override;
  void SetProperty20(const CValue& value) override;  // the binding text
  void GetProperty20(CValue& result) override;
  void SetProperty33(const CValue& value) override;  // groups
  void GetProperty33(CValue& result) override;
  void SetProperty35(const CValue& value) override;  // "ALIAS"
  void GetProperty35(CValue& result) override;
  void SetProperty41(const CValue& value) override;  // "X"
  void GetProperty41(CValue& result) override;
  void SetProperty42(const CValue& value) override;  // "Y"
  void GetProperty42(CValue& result) override;
  void SetProperty44(const CValue& value) override;  // "HTMLAVANT"
  void GetProperty44(CValue& result) override;
  void SetProperty45(const CValue& value) override;  // "HTMLAPRES"
  void GetProperty45(CValue& result) override;
  // 46 to 51: the font (FontProperties.h); 52 to 54: the style's opacity and alignments.
  void SetProperty46(const CValue& value) override;
  void GetProperty46(CValue& result) override;
  void SetProperty47(const CValue& value) override;  // "POLICEGRAS"
  void GetProperty47(CValue& result) override;
  void SetProperty48(const CValue& value) override;  // "POLICEITALIQUE"
  void GetProperty48(CValue& result) override;
  void SetProperty49(const CValue& value) override;  // "POLICENOM"
  void GetProperty49(CValue& result) override;
  void SetProperty50(const CValue& value) override;  // "POLICESOULIGNEE"
  void GetProperty50(CValue& result) override;
  void SetProperty51(const CValue& value) override;  // "POLICETAILLE"
  void GetProperty51(CValue& result) override;
  void SetProperty52(const CValue& value) override;  // "OPACITE"
  void GetProperty52(CValue& result) override;
  void SetProperty53(const CValue& value) override;  // "CADRAGEH"
  void GetProperty53(CValue& result) override;
  void SetProperty54(const CValue& value) override;  // "CADRAGEV"
  void GetProperty54(CValue& result) override;
  void SetProperty57(const CValue& value) override;  // Unicode option
  void GetProperty57(CValue& result) override;
  void SetProperty83(const CValue& value) override;  // "DNDCIBLE"
  void GetProperty83(CValue& result) override;
  void SetProperty84(const CValue& value) override;  // "DNDSOURCE"
  void GetProperty84(CValue& result) override;
  void SetProperty113(const CValue& value) override;  // "CLASSEHTML"
  void GetProperty113(CValue& result) override;
  void SetProperty116(const CValue& value) override;
  void GetProperty116(CValue& result) override;
  void SetProperty117(const CValue& value) override;
  void GetProperty117(CValue& result) override;
  void SetProperty122(const CValue& value) override;  // "IMAGEFOND"
  void GetProperty122(CValue& result) override;
  void GetProperty124(CValue& result) override;
  void GetProperty125(CValue& result) override;
  void GetProperty126(CValue& result) override;
  void GetProperty127(CValue& result) override;

  // --- Non-virtual services ---
  // ApplyPendingValue with m_bApplyingValue set during the call (restored also when an
  // exception passes).
  [[nodiscard]] int32_t ApplyPendingValueGuarded(int32_t flags);
  // Sets or clears binding flag n; answers n.
  int32_t SetBindingFlag(int32_t bit, bool on);
  uint32_t GetBindingFlags() const { return m_nBindingFlags; }
  // Puts the designed binding text back, parses an item path that names no source
  // yet and loads the control from its binding: 1, or 0 when the load failed (the
  // reason in the error object when one is given).
  [[nodiscard]] int32_t ReloadFromBinding(CXError* error);
  // The binding, made at its first use: most controls are bound to nothing.
  CControlBinding& Binding();
  // The control's host peer, made by the host runtime at the first request and kept:
  // one reference for the caller; null without runtime or when it makes none.
  IElementObject* GetHostPeer();
  // The mask ANDed with the state bits of every enclosing control, of the page and of
  // the control itself.
  uint64_t GetEffectiveStateBits(uint64_t mask);
  bool IsPageOptions2Bit9();
  // The planes: "3,2,5" puts the control in plane 3 and also in planes 2 and 5.
  void SetNumberListText(const char16_t* text);
  void GetNumberListText(COwnedString& out) const;
  // The second list: every positive number; its text starts with a comma.
  void SetNumberList2Text(const char16_t* text);
  void GetNumberList2Text(COwnedString& out) const;
  // Forgets the cached in-plane answer.
  void ForgetPlaneAnswer() { m_nInPlaneCache = 0; }
  int32_t GetPlane() const { return m_nPlane; }
  const CValue& GetPendingValue() const { return m_oPendingValue; }
  bool IsApplyingValue() const { return m_bApplyingValue != 0; }
  CRefreshRecord* GetRefreshRecord() const { return m_pControlRare ? m_pControlRare->pRefreshRecord : nullptr; }
  void SetBindingName(const char16_t* name) {
    if (m_pControlRare || name) ControlRare().sBindingName.Set(name);
  }
  const char16_t* GetBindingName() const { return ControlRareView().sBindingName.GetText(); }
  const char16_t* GetBindingText() const;

  // --- Saved state ---
  // Reads the saved type code (with the type-check bit, a code other than the
  // expected one raises 310013 naming it), then LoadState; a locale object other than
  // the control's stands in for it during the load.
  void LoadChecked(CSerialStream& stream, const CSerialOptions& options, IHostLocale* locale,
                   int32_t expectedType);
  // A buffer of SaveToBuffer; one whose element block does not follow the type code
  // is read in the older layout.
  void LoadFromBuffer(const CByteBuffer& buffer, IHostLocale* locale);
  // Only the common levels and the level of that type, whose code the buffer must hold.
  void LoadFromBufferAs(const CByteBuffer& buffer, int32_t typeCode, IHostLocale* locale);
  // A new control of the type under the same owner, given the common levels and the
  // button level of this one; its facade with a reference (null when none can be made).
  CElementFacade* ConvertToType(int32_t typeCode);
  // The type code and the style record's saved form.
  void SaveStyleToBuffer(CByteBuffer& buffer);
  void LoadStyleFromBuffer(const CByteBuffer& buffer);

 protected:
  // The check of code that moves or resizes the control (properties 5, 6, 41, 42):
  // throws 310185 (positioned in a looper row) or 310113 unless the binding allows
  // it, host flag 4 is set, or (for a size) the owner lets its children be resized.
  void CheckLayoutChange(int32_t property, bool size, uint32_t permission);
  // The owner as a visual element, null when it is not one.
  CVisualElement* VisualOwner() const;
  bool OwnerIsPageWithOffset(int32_t& offset) const;
  int32_t AdjustedXForGetter(int32_t x) const;
  int32_t AdjustedYForGetter(int32_t y) const;

  // The members are ordered by size, a 32-bit word first (see CElement's last member).
  // The binding flags, and the binding, null while the control is bound to nothing
  // (which is what an empty binding means: every operation on one is a no-op).
  uint32_t m_nBindingFlags = kInitialBindingFlags;
  std::unique_ptr<CControlBinding> m_pBinding;
  CHeldValue m_oPendingValue;
  IPageSite* m_pPage = nullptr;
  CElement* m_pPageElement = nullptr;  // the page as an element, while m_pPage is set
  CNumberList m_tabPlanes;

  // The parts most controls never set, made at their first set: the host objects,
  // the binding name, the HTML before and after the control, the refresh record and the
  // second number list.
  struct CControlRare {
    IHostCountedObject* pExternal = nullptr;
    IHostCountedObject* pInterfaceObject = nullptr;
    IElementObject* pHostPeer = nullptr;
    COwnedString sBindingName;
    CRefString sHtmlBefore;
    CRefString sHtmlAfter;
    CRefreshRecord* pRefreshRecord = nullptr;
    CNumberList tabNumbers2;
  };
  CControlRare& ControlRare() {
    if (!m_pControlRare) m_pControlRare = std::make_unique<CControlRare>();
    return *m_pControlRare;
  }
  // The rare parts as they read (their defaults when none were set).
  const CControlRare& ControlRareView() const;
  std::unique_ptr<CControlRare> m_pControlRare;

 private:
  uint64_t m_nKeptSave = 0;  // the save that holds the control's bytes, 0 when none

 protected:
  int32_t m_nDndFrom = 0;
  int32_t m_nDndTo = 0;
  int32_t m_nPlane = 1;
  int32_t m_nAbsX = 0;
  int32_t m_nAbsY = 0;
  uint8_t m_bApplyingValue = 0;
  uint8_t m_nInPlaneCache = 0;  // 0 unknown, 1 in the current plane, 2 not (a byte: it packs with the flags)

 private:
  static constexpr int32_t kMaxOpacity = 100;
  // The style record whose caption font, opacity and alignments the properties 46 to
  // 54 edit; CXPropNomImplemente without one.
  CStyleRecord& FontStyleRecord() const;
  void LoadLegacyState(CSerialStream& stream);
  void LoadLegacyFields(CSerialStream& stream, int32_t version);
  void LoadCaptionSubBlock(CSerialStream& stream);
  // A binding text read from saved state: both the designed text and the text in
  // effect, its path parsed (no error: a bad text binds nothing).
  void SetLoadedBindingText(const COwnedString& text);
  // Texts read from saved state into the rare parts (no text makes nothing).
  void KeepBindingName(COwnedString& name);
  void ReadHtmlAround(CSerialStream& stream, int32_t mode);
  void KeepNumbers2(CNumberList& numbers);

  bool m_bListed = false;  // in m_pPage's control list

  // --- Kept saved bytes: the control's bytes in its page's last state save ---
 public:
  // Saves the control into the page's state save under way: the bytes of the page's
  // last save when the control did not change since, else SaveState (everything below
  // it saved again too when it changed itself); then notes where its bytes stand.
  void SaveStateKept(CSerialStream& stream, const CSerialOptions& options, CKeptStateSave& save);
  // The kept bytes are no longer the control's; with the flag, the next save also saves
  // every control below it again.
  void ForgetKeptBytes(bool withEverythingBelow);
  // The bytes held in save `fromSave` now stand `shift` bytes further in save `toSave`
  // (an enclosing control's bytes were copied); bytes of another save stay forgotten.
  void MoveKeptBytes(uint64_t fromSave, uint64_t toSave, int64_t shift);

 private:
  // (m_nKeptSave stands with the 8-byte members above.)
  bool m_bKeptRebuildAll = false;
  uint32_t m_nKeptOffset = 0;
  uint32_t m_nKeptLength = 0;
};

}  // namespace qz
