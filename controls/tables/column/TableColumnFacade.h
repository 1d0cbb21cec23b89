#pragma once
// CTableColumnFacade: the facade of a table column (made by CTableColumn::CreateFacade).
// It starts with the control facade's operations and appends the column's (positions
// in comments, going on from the control facade's 117).
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CAttributeColumn;
class CByteBuffer;
class CCellTableColumn;
class CTableColumn;
class CValue;
class CXError;

class CTableColumnFacade : public CControlFacade {
 public:
  explicit CTableColumnFacade(CTableColumn& column);

  virtual int32_t GetWidth() noexcept;  // 117
  // The width without marking it as set (the browser is not sent it).
  virtual void SetWidth(int32_t width) noexcept;  // 118
  // The caption's text (valid until the caption changes); "" without one.
  virtual const char16_t* GetCaptionText() noexcept;  // 119
  // The facade (with one reference) of the column as a cell-kind column; null for a
  // column of another class.
  virtual CElementFacade* GetCellColumnFacade() noexcept;   // 120
  virtual int32_t GetCellKind() noexcept;                   // 121
  virtual void SaveToBuffer(CByteBuffer* buffer) noexcept;  // 122
  // A buffer that does not start with the element block is read in the older layout
  // of compiled descriptions.
  virtual void LoadFromBuffer(const CByteBuffer* buffer, CXError* error) noexcept;  // 123
  // The cell control's facade with one reference; null without a cell control.
  virtual CElementFacade* GetCellControlFacade() noexcept;          // 124
  virtual void SetCellKind(int32_t kind, CXError* error) noexcept;  // 125
  virtual void SetOption3(int32_t on) noexcept;                     // 126 (flag bit 3)
  virtual int32_t GetOption3() noexcept;                            // 127
  virtual void SetLinkKind(int32_t kind) noexcept;                  // 128
  virtual int32_t GetLinkKind() noexcept;                           // 129
  virtual void SetLinkTarget(const char16_t* name) noexcept;        // 130
  virtual const char16_t* GetLinkTarget() noexcept;                 // 131
  virtual const char16_t* GetBoundItem() noexcept;                  // 132
  virtual int32_t GetSearchableOption() noexcept;                   // 133 (flag bit 5)
  virtual void SetSearchableOption(int32_t on) noexcept;            // 134
  virtual int32_t IsSortable() noexcept;                            // 135
  virtual int32_t IsSearchable() noexcept;                          // 136
  virtual void SetLinkOptionBits(uint32_t bits) noexcept;           // 137
  virtual void ClearLinkOptionBits(uint32_t bits) noexcept;         // 138
  virtual int32_t TestLinkOptionBits(uint32_t bits) noexcept;       // 139
  // The cell edit's effective input kind; -1 without an edit.
  virtual int32_t GetEditInputKind() noexcept;  // 140
  // The cell edit's mask value (out is emptied without an edit).
  virtual void GetEditMaskValue(CValue& out) noexcept;  // 141
  virtual int32_t GetEffectiveState() noexcept;         // 142
  virtual void NoOp143() noexcept {}                    // 143
  virtual void NoOp144() noexcept {}                    // 144
  virtual void SetMovable(int32_t on) noexcept;         // 145 (flag bit 0)
  virtual int32_t IsMovable() noexcept;                 // 146
  virtual void CopySavedValues(CValue& out) noexcept;   // 147
  virtual CValue* GetSavedValuesAddress() noexcept;     // 148
  virtual int32_t IsLastVisibleColumn() noexcept;       // 149
  virtual void SetResizable(int32_t on) noexcept;       // 150 (flag bit 1)
  ~CTableColumnFacade() override = default;

  CTableColumn& GetColumn() const { return m_column; }

 private:
  CTableColumn& m_column;
};

// The facade of a cell-kind column: the column's, then its target's.
class CCellTableColumnFacade : public CTableColumnFacade {
 public:
  explicit CCellTableColumnFacade(CCellTableColumn& column);
  // The target's facade with one reference; null without a target.
  virtual CElementFacade* GetTargetFacade() noexcept;         // 151
  virtual void SetTargetName(const char16_t* name) noexcept;  // 152 (the target is found again)
  virtual const char16_t* GetTargetName() noexcept;           // 153
  ~CCellTableColumnFacade() override = default;

 private:
  CCellTableColumn& m_cellColumn;
};

// The facade of an attribute column: the column's, then its property and target.
class CAttributeColumnFacade : public CTableColumnFacade {
 public:
  explicit CAttributeColumnFacade(CAttributeColumn& column);
  virtual int32_t GetPropertyNumber() noexcept;      // 151
  virtual const char16_t* GetTargetName() noexcept;  // 152
  // The target's facade with one reference; null without a target.
  virtual CElementFacade* GetTargetFacade() noexcept;  // 153
  ~CAttributeColumnFacade() override = default;

 private:
  CAttributeColumn& m_attributeColumn;
};

}  // namespace qz
