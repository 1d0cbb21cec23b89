#pragma once
// What the AJAX answer writer asks of the control kinds beyond the element interface.
// A kind implements the interfaces of the parts it writes; the writer finds them by
// cast, and an element that implements none writes the parts that need them empty.
// The option words come from ITrackedKind::GetTrackingOptions.
#include <cstdint>
#include <string>
#include <vector>

namespace qz {

class CElement;
class CKindAjaxParts;
class CValue;

// The writer of a kind's parts (engine/ajax/KindAjaxParts.h): by default the one its
// catalogue row names; a kind answers another when its parts depend on more than its
// type code.
class IAjaxPartsKind {
 public:
  virtual const CKindAjaxParts& GetAjaxParts(int32_t typeCode);

 protected:
  ~IAjaxPartsKind() = default;
};

// Check boxes (5) and radios (6): their items.
class IAjaxItemsKind {
 public:
  virtual int32_t GetItemCount() = 0;
  virtual bool IsItemChecked(int32_t /*item*/) { return false; }
  // The item's own state (0 active, 1 read-only, 4 disabled).
  virtual int32_t GetItemState(int32_t /*item*/) { return 0; }
  virtual bool IsItemCaptionHtml(int32_t /*item*/) { return false; }
  // The item element (its caption is property 3, its HTML caption client part 24).
  virtual CElement* GetItem(int32_t item) = 0;
  // A radio's column count.
  virtual int32_t GetColumnCount() { return 1; }

 protected:
  ~IAjaxItemsKind() = default;
};

// Lists (7), and the list of a combo box (14) and of a combo-box column.
class IAjaxListKind {
 public:
  virtual int64_t GetRowCount() = 0;
  virtual void GetRowText(int64_t row, CValue& text) = 0;
  // 0: no maximum.
  virtual int64_t GetMaxRowCount() { return 0; }
  virtual void GetSelectedRows(std::vector<int64_t>& /*rows*/) {}

 protected:
  ~IAjaxListKind() = default;
};

// A combo box (14) and a combo-box column: the list it shows.
class IAjaxComboKind {
 public:
  virtual IAjaxListKind* GetComboList() = 0;
  // The combo's list for one row of a table (the list itself by default).
  virtual IAjaxListKind* GetComboListForRow(int64_t /*row*/) { return GetComboList(); }

 protected:
  ~IAjaxComboKind() = default;
};

// Edits (2).
class IAjaxEditKind {
 public:
  // The assisted-input words: filter, automatic opening, minimum length, delay, case.
  virtual void GetAssistedInputWords(int32_t (&words)[5]) = 0;
  virtual void GetAssistedInputRows(std::vector<std::u16string>& /*rows*/) {}
  virtual int32_t GetEffectiveInputKind() { return 0; }
  virtual int32_t GetDisplayModeWord() { return 0; }

 protected:
  ~IAjaxEditKind() = default;
};

// Tree views (25).
class IAjaxTreeViewKind {
 public:
  // In UTF-8, from one rendering: the selected path (base64 of the path with its
  // hidden values), the expanded list, the script's list and the nodes' HTML.
  virtual void GetTreeParts(std::string& selected, std::string& expanded, std::string& script,
                            std::string& nodes) = 0;

 protected:
  ~IAjaxTreeViewKind() = default;
};

// Image-like kinds (their animation answer is ITrackedKind::IsAnimationOn).
class IAjaxImageKind {
 public:
  // Whether the image has a source that is not in mode 2.
  virtual bool HasImageSource() { return false; }
  // The address statement of kinds without an image address part.
  virtual std::u16string GetImageAddress() { return {}; }

 protected:
  ~IAjaxImageKind() = default;
};

// Social links (103) and lists that carry social bits.
class IAjaxSocialKind {
 public:
  // The network number of a social-link control (its bit in the answer's set).
  virtual int32_t GetNetworkNumber() { return -1; }
  // The social bits a list or table adds.
  virtual uint64_t GetSocialBits() { return 0; }

 protected:
  ~IAjaxSocialKind() = default;
};

// A table's AJAX-mode column: its table and its index.
class IAjaxColumnOwner {
 public:
  virtual CElement* GetColumnTable() = 0;
  virtual int32_t GetColumnIndex() = 0;

 protected:
  ~IAjaxColumnOwner() = default;
};

// A synchronised variable of the page (the host's object answers it).
class IAjaxSyncVariable {
 public:
  virtual std::u16string GetVariableName() = 0;
  // False when the variable has no value.
  virtual bool GetVariableValue(std::u16string& value) = 0;

 protected:
  ~IAjaxSyncVariable() = default;
};

}  // namespace qz
