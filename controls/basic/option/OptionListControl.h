#pragma once
// Controls that own a list of option elements, one per box, button or switch position:
// the check box (CBOX, type 5), the radio button (RADIO, type 6) and the switch
// (SWITCH, type 132). COptionListControl keeps the list (the options are not children
// of the control's child list, but the control is their owner) and passes the
// tree-wide operations of the control on to every option.
//
// The engine side of the three kinds (change tracking, AJAX parts) lives in
// engine/kinds/OptionListKind.cpp, which also makes the registry's elements.
#include <cstdint>
#include <string_view>
#include <vector>

#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/items/ChoiceOptions.h"
#include "controls/framework/items/ItemListPart.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "foundation/values/Value.h"

namespace qz {

class CByteBuffer;
class CXError;

// The saved blocks of the kinds.
inline constexpr int32_t kCheckBoxVersion = 4;
inline constexpr int32_t kSwitchVersion = 24000;
inline constexpr int32_t kSwitchLastVersion = 24099;
inline constexpr int32_t kSwitchOptionVersion = 24100;
inline constexpr int32_t kSwitchOptionLastVersion = 24199;

// The host flag that lets the column count pass the option count (property 100).
inline constexpr int32_t kOptionColumnsUnbounded = 4;

// The fewest bytes an option's saved state can take: option counts read from saved
// bytes are checked against it before any option is made.
inline constexpr uint32_t kOptionMinimumSavedBytes = 8;

// The properties COptionListControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_OPTION_LIST_PROPERTIES(X)                                \
  X(3, Caption, Set, 15) /* "LIBELLE" with the options' captions */ \
  X(14, Occurrence, Get, 15) /* "OCCURRENCE" */

// The options are an item list whose items stand in the tree only by their subtrees,
// reached by a walk of kind 5.
using COptionItems = TItemListPart<CControl, CElement, ItemListShape{false, 5, false}>;

class COptionListControl : public COptionItems, public IOptionListOwner {
 public:
  explicit COptionListControl(CElement* owner);
  ~COptionListControl() override;

  // --- The option list ---
  int32_t GetOptionCount() const { return static_cast<int32_t>(m_tabItems.size()); }
  // The option at a 0-based position, null outside the list.
  CElement* GetOption(int32_t index) const;
  // Releases the options beyond n (each loses its owner first) or appends new ones.
  void SetOptionCount(int32_t n);
  // The option leaves the list (no owner, the list's reference released).
  bool RemoveOption(int32_t index);
  // A new option from CreateOption at that position (clamped to the list).
  CElement* InsertNewOption(int32_t index);
  // The element joins the list at that position with a reference; this control owns it.
  // Refused (false) for an element of another kind than the control's options and for
  // an option that has an owner (it belongs to a list: it is removed from it first).
  bool InsertOption(CElement* option, int32_t index);
  // Exchanges two options when both positions are valid and different.
  bool MoveOption(int32_t from, int32_t to);

  // 1 for the check box, 2 for the radio button and the switch.
  virtual int32_t GetDefaultOptionCount() = 0;
  // A new option of the control's kind, owned by the control (one reference).
  virtual CElement* CreateOption() = 0;
  // The type code of the options CreateOption makes.
  virtual int32_t GetOptionTypeCode() const = 0;

  // IOptionListOwner: the option's 0-based position, -1 when it is not in the list.
  int32_t GetOptionPosition(const CElement* option) const override;

  // The caption rule of the three kinds: "options TAB separated" CR LF "caption".
  void SetCaptionAndOptions(const CValue& value);

  // --- Tree-wide operations: the control, then every option ---
  int32_t AfterCreate() override;
  void RegisterNames(int32_t mode, const char* keyAlias, const char* wantedAlias, IPageSite* page) override;
  uint32_t GetMemoryFootprint(int32_t unused) override;
  // 1-based; an index outside 1..count reports 310038 and answers null.
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override;
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;

  // --- Properties of the three kinds ---
  QZ_KIND_ACCESSORS(QZ_OPTION_LIST_PROPERTIES)

 protected:
  // Reads n options' saved states into a new list and takes it once every option read.
  void LoadOptions(CSerialStream& stream, int32_t count, const CSerialOptions& optionOptions);
  void SaveOptions(CSerialStream& stream, const CSerialOptions& optionOptions);
  // A count read from saved bytes: 310011 when negative or more than the bytes left hold.
  static void CheckSavedCount(CSerialStream& stream, int32_t count);
  // CreateOption with the caption every new option starts with.
  CElement* NewOption();
  // Releases every option (the owner taken away first).
  void ReleaseOptions(std::vector<CElement*>& options);
};

// The properties CCheckBoxControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_CHECK_BOX_PROPERTIES(X)                       \
  X(1, Value, GetSet, 15) /* the first option's check */ \
  X(100, Columns, GetSet, 15) /* columns */

// The check box: check items laid out in columns.
class CCheckBoxControl : public COptionListControl, public IChoiceOwner {
 public:
  explicit CCheckBoxControl(CElement* owner);

  int32_t GetTypeCode() const override { return kTypeCheckBox; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t GetDefaultOptionCount() override { return 1; }
  CElement* CreateOption() override;
  int32_t GetOptionTypeCode() const override { return kTypeCheckBoxOption; }
  CElementFacade* CreateFacade() override;
  // The event kinds of the check box and the radio button (19 rows).
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  int32_t ApplyPendingValue(int32_t flags) override;

  CCheckBoxOption* GetCheckOption(int32_t index) const { return dynamic_cast<CCheckBoxOption*>(GetOption(index)); }
  // Property 100 as read: at most the option count (unless the host flag says
  // otherwise), at least 1.
  int32_t GetColumnCount();
  int32_t GetStoredColumns() const { return m_nColumns; }

  // IChoiceOwner: the options' colours are the text and back colours of the check
  // style record's text style (no colour without the record); -3 stands for the
  // control's default colours.
  uint32_t GetOptionTextColour() override;
  uint32_t GetOptionBackColour() override;
  void SetOptionTextColour(uint32_t colour) override;
  void SetOptionBackColour(uint32_t colour) override;
  uint32_t GetDefaultOptionTextColour() override { return GetDefaultTextColour(); }
  uint32_t GetDefaultOptionBackColour() override { return GetDefaultBackColour(); }
  void OnChoiceChanged(CElement* /*option*/) override {}

  QZ_KIND_ACCESSORS(QZ_CHECK_BOX_PROPERTIES)

  // --- Saved state: block 4 after the control's ---
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  // The block itself (a radio button writes and reads it too).
  void SaveCheckBlock(CSerialStream& stream, const CSerialOptions& options);
  void LoadCheckBlock(CSerialStream& stream, const CSerialOptions& options);

  int32_t m_nColumns = 1;
};

// The properties CRadioButtonControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_RADIO_PROPERTIES(X) \
  X(1, Value, GetSet, 15)      \
  X(100, Columns, Base, 15)

// The radio button: at most one option selected.
class CRadioButtonControl : public CCheckBoxControl {
 public:
  static constexpr int32_t kNoneSelected = -2;

  explicit CRadioButtonControl(CElement* owner);

  int32_t GetTypeCode() const override { return kTypeRadio; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t GetDefaultOptionCount() override { return 2; }
  CElement* CreateOption() override;
  int32_t GetOptionTypeCode() const override { return kTypeRadioOption; }
  CElementFacade* CreateFacade() override;
  int32_t AfterCreate() override;
  int32_t KeepsNullFlag() override { return 1; }
  int32_t ApplyPendingValue(int32_t flags) override;
  // An option changed state or visibility: the radio button refreshes itself, so that
  // the page's answer carries it whole.
  void OnChoiceChanged(CElement* option) override;

  int32_t GetSelected() const { return m_nSelected; }
  bool IsNullValue() const { return m_bNull != 0; }
  // The first option whose state is 1, -1 when none.
  int32_t GetSelectedIndex() const;
  // The options' states from m_nSelected (1 selected, 2 not).
  void SyncOptionStates();
  // Loads the bytes of a check box's saved form (type code 5) into this control; a
  // pending value that is not an integer between 1 and the option count becomes 1.
  // Raises the load's errors (the options are kept when their block is refused).
  void LoadAsCheckBox(const CByteBuffer& buffer);

  QZ_KIND_ACCESSORS(QZ_RADIO_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 private:
  int32_t m_nSelected = 0;
  int32_t m_bNull = 0;
};

// The properties CSwitchOption implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_SWITCH_OPTION_PROPERTIES(X) \
  X(61, ReturnValue, GetSet, 15)

// An option of a switch: the value the switch takes when it is current.
class CSwitchOption final : public CChoiceItem {
 public:
  explicit CSwitchOption(CElement* owner) : CChoiceItem(owner) {}

  int32_t GetTypeCode() const override { return kTypeSwitchOption; }
  CElementFacade* CreateFacade() override;
  uint32_t GetObjectSize() override { return sizeof(*this); }
  const CValue& GetValue() const { return m_oValue; }

  QZ_KIND_ACCESSORS(QZ_SWITCH_OPTION_PROPERTIES)

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 private:
  CValue m_oValue;
};

// The properties CSwitchControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_SWITCH_PROPERTIES(X) \
  X(1, Value, GetSet, 15)

class CSwitchControl : public COptionListControl {
 public:
  explicit CSwitchControl(CElement* owner);

  int32_t GetTypeCode() const override { return kTypeSwitch; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t GetDefaultOptionCount() override { return 2; }
  CElement* CreateOption() override;
  int32_t GetOptionTypeCode() const override { return kTypeSwitchOption; }
  CElementFacade* CreateFacade() override;
  // The switch's event kinds (4 rows).
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;
  // Mode 1: a painter that paints nothing (the switch is drawn by the browser).
  CPainter* CreatePainter(int32_t mode) override;

  int32_t GetCurrent() const { return m_nCurrent; }
  CSwitchOption* GetSwitchOption(int32_t index) const { return dynamic_cast<CSwitchOption*>(GetOption(index)); }

  QZ_KIND_ACCESSORS(QZ_SWITCH_PROPERTIES)

  // --- Saved state: block 24000 after the control's ---
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 private:
  int32_t m_nCurrent = 0;
};

// Splits a caption text: the control's caption (when the text holds CR LF, what
// follows the first one; when it holds none of CR, LF and TAB, the whole text) and the
// options' captions (the pieces between TABs before that).
struct CCaptionSplit {
  bool bHasCaption = false;
  std::u16string sCaption;
  std::vector<std::u16string> tabPieces;
};
CCaptionSplit SplitOptionCaption(std::u16string_view text);

int32_t CreateSwitchOption(CElement** out, CElement* parent);

}  // namespace qz
