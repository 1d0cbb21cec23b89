#pragma once
// The facades of the menu and of its menu options: the common facades' operations,
// then the kind's (positions in comments, going on from the common ones). Sub-option
// indexes are 0-based; a facade is handed out with one reference; an index outside the
// list answers null or does nothing, a position below -1 makes nothing.
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"
#include "controls/framework/facades/ElementFacade.h"

namespace qz {

class CByteBuffer;
class CMenuControl;
class CMenuOption;
class CXError;

class CMenuFacade final : public CControlFacade {
 public:
  explicit CMenuFacade(CMenuControl& menu);

  virtual CElementFacade* GetRootOption() noexcept;            // 117
  // The root's orientation: the root lies under the menu, so nothing changes.
  virtual void SetOrientation(int32_t vertical) noexcept;      // 118
  virtual int32_t GetVertical() noexcept;                      // 119
  virtual void SetOptionCaptionMode(int32_t mode) noexcept;    // 120
  virtual int32_t GetOptionCaptionMode() noexcept;             // 121

 private:
  CMenuControl& m_menu;
};

class CMenuOptionFacade final : public COptionElementFacade {
 public:
  explicit CMenuOptionFacade(CMenuOption& option);

  // The option-element part.
  virtual void SetCaptionText(const char16_t* text) noexcept;
  virtual int32_t QueryElement() noexcept { return 0; }
  virtual void SetSeparator(int32_t on) noexcept;     // option bit 1
  virtual int32_t GetSeparator() noexcept;
  virtual void SetSelected(int32_t on) noexcept;      // option bit 0
  virtual int32_t GetSelected() noexcept;
  // The option-element level into the buffer: {no bits, 57, 57}.
  virtual void SaveOptionLevel(CByteBuffer* buffer) noexcept;
  // The option's procedure, else its event 26.
  virtual int32_t RunSelection(CXError* error) noexcept;
  virtual void SetSubMenuAllowed(int32_t on) noexcept;  // option bit 2
  virtual int32_t GetSubMenuAllowed() noexcept;

  // The menu option's own part.
  virtual int32_t HasNoSubOption() noexcept;                                               // 1
  virtual void InsertOption(CElementFacade* option, int32_t position) noexcept;            // 2
  virtual CElementFacade* CreateOption(const char16_t* name, int32_t position, int32_t menuOption) noexcept;  // 3
  virtual void RemoveOption(int32_t index) noexcept;                                       // 4
  virtual CElementFacade* GetMenuOption(int32_t index) noexcept;                           // 5
  virtual CElementFacade* GetOption(int32_t index) noexcept;                               // 6
  virtual void SaveAllLevels(CByteBuffer* buffer) noexcept;                                // 7
  virtual int32_t GetOptionCount() noexcept;                                               // 9
  virtual void SetOrientation(int32_t vertical) noexcept;                                  // 10
  virtual int32_t GetVertical() noexcept;                                                  // 11
  virtual void SetItemHeight(int32_t height) noexcept;                                     // 12
  virtual int32_t GetItemHeight() noexcept;                                                // 13
  virtual void SetItemWidth(int32_t width) noexcept;                                       // 14
  virtual int32_t GetItemWidth() noexcept;                                                 // 15

 private:
  CMenuOption& m_option;
};

}  // namespace qz
