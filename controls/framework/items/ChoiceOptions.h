#pragma once
// The options of check boxes (CCheckBoxOption) and radio buttons (CRadioButtonOption):
// child elements of their control that keep a check state and an option text, take
// their colours from the owning control and hand it their changes.
#include <cstdint>

#include "controls/framework/element/ContainerElement.h"

namespace qz {

// What an option asks of its owning check box or radio button.
class IChoiceOwner {
 public:
  virtual uint32_t GetOptionTextColour() = 0;
  virtual uint32_t GetOptionBackColour() = 0;
  virtual void SetOptionTextColour(uint32_t colour) = 0;
  virtual void SetOptionBackColour(uint32_t colour) = 0;
  virtual uint32_t GetDefaultOptionTextColour() = 0;
  virtual uint32_t GetDefaultOptionBackColour() = 0;
  // A radio option's state or visibility changed: the control refreshes itself.
  virtual void OnChoiceChanged(CElement* option) = 0;

 protected:
  ~IChoiceOwner() = default;
};

// What an option asks of the control whose list holds it.
class IOptionListOwner {
 public:
  // The option's 0-based position in the list, -1 when it is not there.
  virtual int32_t GetOptionPosition(const CElement* option) const = 0;

 protected:
  ~IOptionListOwner() = default;
};

// The item base of the choice controls: a captioned child element.
class CChoiceItem : public CCaptionedElement {
 public:
  explicit CChoiceItem(CElement* owner) : CCaptionedElement(owner, kCaptionPlain) {}

  // Named by its owner: the owner's full name, "[", the 1-based position, "]" (the
  // element's own full name when the owner's list does not hold it).
  void GetFullName(COwnedString& out) override;

  void SetProperty3(const CValue& value) override;  // "LIBELLE"
  void GetProperty3(CValue& result) override { GetCaptionValue(result); }
};

class CCheckBoxOption : public CChoiceItem {
 public:
  static constexpr int32_t kChecked = 1;
  static constexpr int32_t kUnchecked = 2;
  static constexpr int32_t kInitialState = 3;
  static constexpr int32_t kVersion = 13;
  static constexpr int32_t kOldestVersion = 12;
  static constexpr int32_t kNewestVersion = 99;

  explicit CCheckBoxOption(CElement* owner) : CChoiceItem(owner) {}

  int32_t GetTypeCode() const override { return 50; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  void GetTextColour(uint32_t& colour) override;
  void GetBackColour(uint32_t& colour) override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  void SetProperty1(const CValue& value) override;  // "VALEUR"
  void GetProperty1(CValue& result) override;
  void SetProperty10(const CValue& value) override;  // "COULEUR"
  void SetProperty11(const CValue& value) override;  // "COULEURFOND"

  int32_t GetCheckState() const { return m_nCheckState; }
  void SetCheckState(int32_t state) { m_nCheckState = state; }
  const COwnedString& GetOptionText() const { return m_sOptionText; }
  void SetOptionText(const char16_t* text) { m_sOptionText.Set(text); }

  // The state a value gives: 1 or 2; 0 when the value leaves the state unchanged.
  static int32_t StateFromValue(const CValue& value);

 protected:
  IChoiceOwner* ChoiceOwner() const;
  // The older saved layout (load option bit 1).
  void LoadLegacy(CSerialStream& stream);

  int32_t m_nCheckState = kInitialState;
  COwnedString m_sOptionText;
};

class CRadioButtonOption final : public CCheckBoxOption {
 public:
  static constexpr int32_t kRadioVersion = 20200;
  static constexpr int32_t kRadioLastVersion = 20299;

  explicit CRadioButtonOption(CElement* owner) : CCheckBoxOption(owner) {}

  int32_t GetTypeCode() const override { return 51; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void ApplyState(int32_t state) override;
  void SetVisible(bool visible, bool keep) override;
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
  void SetProperty1(const CValue& value) override;
};

int32_t CreateCheckBoxOption(CElement** out, CElement* parent);
int32_t CreateRadioButtonOption(CElement** out, CElement* parent);

}  // namespace qz
