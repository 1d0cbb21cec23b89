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

  virtual int32_t GetWidth();  // 117
  // The width without marking it as set (the browser is not sent it).
  virtual void SetWidth(int32_t width);  // 118
  // The caption's text (valid until the caption changes); "" without one.
  virtual const char16_t* GetCaptionText();  // 119
  // The facade (with one reference) of the column as a cell-kind column; null for a
  // column of another class.
  virtual CElementFacade* GetCellColumnFacade();   // 120
  virtual int32_t GetCellKind();                   // 121
  virtual void SaveToBuffer(CByteBuffer* buffer);  // 122
  // A buffer that does not start with the element block is read in the older layout
  // of compiled descriptions.
  virtual void LoadFromBuffer(const CByteBuffer* buffer, CXError* error);  // 123
  // The cell control's facade with one reference; null without a cell control.
  virtual CElementFacade* GetCellControlFacade();          // 124
  virtual void SetCellKind(int32_t kind, CXError* error);  // 125
  virtual void SetOption3(int32_t on);                     // 126 (flag bit 3)
  virtual int32_t GetOption3();                            // 127
  virtual void SetLinkKind(int32_t kind);                  // 128
  virtual int32_t GetLinkKind();                           // 129
  virtual void SetLinkTarget(const char16_t* name);        // 130
  virtual const char16_t* GetLinkTarget();                 // 131
  virtual const char16_t* GetBoundItem();                  // 132
  virtual int32_t GetSearchableOption();                   // 133 (flag bit 5)
  virtual void SetSearchableOption(int32_t on);            // 134
  virtual int32_t IsSortable();                            // 135
  virtual int32_t IsSearchable();                          // 136
  virtual void SetLinkOptionBits(uint32_t bits);           // 137
  virtual void ClearLinkOptionBits(uint32_t bits);         // 138
  virtual int32_t TestLinkOptionBits(uint32_t bits);       // 139
  // The cell edit's effective input kind; -1 without an edit.
  virtual int32_t GetEditInputKind();  // 140
  // The cell edit's mask value (out is emptied without an edit).
  virtual void GetEditMaskValue(CValue& out);  // 141
  virtual int32_t GetEffectiveState();         // 142
  virtual void NoOp143() {}                    // 143
  virtual void NoOp144() {}                    // 144
  virtual void SetMovable(int32_t on);         // 145 (flag bit 0)
  virtual int32_t IsMovable();                 // 146
  virtual void CopySavedValues(CValue& out);   // 147
  virtual CValue* GetSavedValuesAddress();     // 148
  virtual int32_t IsLastVisibleColumn();       // 149
  virtual void SetResizable(int32_t on);       // 150 (flag bit 1)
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
  virtual CElementFacade* GetTargetFacade();         // 151
  virtual void SetTargetName(const char16_t* name);  // 152 (the target is found again)
  virtual const char16_t* GetTargetName();           // 153
  ~CCellTableColumnFacade() override = default;

 private:
  CCellTableColumn& m_cellColumn;
};

// The facade of an attribute column: the column's, then its property and target.
class CAttributeColumnFacade : public CTableColumnFacade {
 public:
  explicit CAttributeColumnFacade(CAttributeColumn& column);
  virtual int32_t GetPropertyNumber();      // 151
  virtual const char16_t* GetTargetName();  // 152
  // The target's facade with one reference; null without a target.
  virtual CElementFacade* GetTargetFacade();  // 153
  ~CAttributeColumnFacade() override = default;

 private:
  CAttributeColumn& m_attributeColumn;
};

}  // namespace qz
