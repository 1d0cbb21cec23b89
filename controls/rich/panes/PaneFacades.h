#pragma once
// The facades of the pane-list kinds: the control facade's operations, then the
// kind's (positions in comments, going on from 117). Item indexes are 0-based; an
// item facade is handed out with one reference; an index outside the list answers
// null or does nothing.
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CBannerControl;
class CByteBuffer;
class CDispControl;
class CNavControl;
class CPaneListControl;
class CTabControl;

// The item operations the tab control and the banner share.
class CPaneListFacade : public CControlFacade {
 public:
  explicit CPaneListFacade(CPaneListControl& list);

 protected:
  // A new item at the position (its caption set when given); its facade.
  CElementFacade* AddNew(int32_t position, const char16_t* caption);
  void Save(CByteBuffer* buffer, int32_t withChildren);

  CPaneListControl& m_list;
};

class CTabFacade final : public CPaneListFacade {
 public:
  explicit CTabFacade(CTabControl& tab);

  virtual void AppendPane(CElementFacade* pane) noexcept;                                     // 117
  virtual CElementFacade* AddPane(const char16_t* caption) noexcept;                          // 118
  virtual void InsertPane(CElementFacade* pane, int32_t position) noexcept;                   // 119
  virtual CElementFacade* AddPaneAt(const char16_t* caption, int32_t position) noexcept;      // 120
  virtual void DeletePane(int32_t index) noexcept;                                            // 121
  virtual void DeleteAllPanes() noexcept;                                                     // 122
  virtual void SwapPanes(int32_t a, int32_t b) noexcept;                                      // 123
  virtual int32_t GetPaneCount() noexcept;                                                    // 124
  virtual CElementFacade* GetPane(int32_t index) noexcept;                                    // 125
  // The control saved into the buffer, its children left out unless the flag is set.
  virtual void SaveToBuffer(CByteBuffer* buffer, int32_t withChildren) noexcept;              // 126
};

class CBannerFacade final : public CPaneListFacade {
 public:
  explicit CBannerFacade(CBannerControl& banner);

  virtual void AppendItem(CElementFacade* item) noexcept;                        // 117
  virtual CElementFacade* AddItem() noexcept;                                    // 118
  virtual void InsertItem(CElementFacade* item, int32_t position) noexcept;      // 119
  virtual CElementFacade* AddItemAt(int32_t position) noexcept;                  // 120
  virtual void DeleteItem(int32_t index) noexcept;                               // 121
  virtual void DeleteAllItems() noexcept;                                        // 122
  virtual void SwapItems(int32_t a, int32_t b) noexcept;                         // 123
  virtual int32_t GetItemCount() noexcept;                                       // 124
  virtual CElementFacade* GetItem(int32_t index) noexcept;                       // 125
  virtual void SaveToBuffer(CByteBuffer* buffer, int32_t withChildren) noexcept;  // 126
  virtual void SetScrolling(int32_t on) noexcept;                                // 127
  virtual int32_t GetScrolling() noexcept;                                       // 128

 private:
  CBannerControl& m_banner;
};

class CNavFacade final : public CControlFacade {
 public:
  explicit CNavFacade(CNavControl& navigation);

  // Indexes 0 to 2; any other index answers null.
  virtual CElementFacade* GetItem(int32_t index) noexcept;  // 117
  virtual int32_t GetItemCount() noexcept { return 3; }   // 118

 private:
  CNavControl& m_navigation;
};

class CDispFacade final : public CPaneListFacade {
 public:
  explicit CDispFacade(CDispControl& disp);

  virtual int32_t GetPaneLayoutNumber() noexcept;                                      // 117
  // Stored as given (no lower bound on this road), only when it differs.
  virtual void SetPaneLayoutNumber(int32_t value) noexcept;                            // 118
  virtual int32_t GetOption1() noexcept;                                          // 119
  virtual void SetOption1(int32_t value) noexcept;                                // 120
  // A new pane at the end; its facade, null when none could be made.
  virtual CElementFacade* AddPane() noexcept;                                     // 121
  // The element joins at the end; its 0-based index.
  virtual int32_t AppendPane(CElementFacade* pane) noexcept;                      // 122
  // A new pane at the position; the facade of the pane at that position (null when
  // the position was beyond the end, the pane then appended).
  virtual CElementFacade* CreatePaneAt(int32_t position) noexcept;                // 123
  virtual void InsertPane(CElementFacade* pane, int32_t position) noexcept;       // 124
  virtual void DeletePane(int32_t index) noexcept;                                // 125
  virtual void DeleteAllPanes() noexcept;                                         // 126
  virtual void SwapPanes(int32_t a, int32_t b) noexcept;                          // 127
  virtual int32_t GetPaneCount() noexcept;                                        // 128
  virtual CElementFacade* GetPane(int32_t index) noexcept;                        // 129
  virtual int32_t GetOption4() noexcept;                                          // 130
  virtual void SetOption4(int32_t value) noexcept;                                // 131
  virtual int32_t GetOption5() noexcept;                                          // 132: the low 32 bits
  virtual void SetOption5(int32_t value) noexcept;                                // 133: sign-extended
  virtual void NoOp134() noexcept {}                                              // 134
  virtual int32_t GetOption3() noexcept;                                          // 135
  virtual void SetOption3(int32_t value) noexcept;                                // 136
  virtual int32_t GetOption2() noexcept;                                          // 137
  virtual void SetOption2(int32_t value) noexcept;                                // 138

 private:
  CDispControl& m_disp;
};

}  // namespace qz
