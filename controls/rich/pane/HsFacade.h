#pragma once
// The collapsible pane's facade: the control facade's operations, then the pane's
// (positions in comments, going on from 117).
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CByteBuffer;
class CHsControl;

class CHsFacade final : public CControlFacade {
 public:
  explicit CHsFacade(CHsControl& pane);

  virtual void SetInitialOpen(int32_t open) noexcept;     // 117
  virtual int32_t GetInitialOpen() noexcept;              // 118
  virtual void SetClosedHeight(int32_t height) noexcept;  // 119: no check
  virtual int32_t GetClosedHeight() noexcept;             // 120
  // A closed height above the new open height is lowered to it.
  virtual void SetOpenHeight(int32_t height) noexcept;    // 121
  virtual int32_t GetOpenHeight() noexcept;               // 122
  virtual void SetSetting1(int32_t value) noexcept;       // 123
  virtual int32_t GetSetting1() noexcept;                 // 124
  virtual void SetSetting2(int32_t value) noexcept;       // 125
  virtual int32_t GetSetting2() noexcept;                 // 126
  // The pane saved into the buffer, its children left out unless the flag is set.
  virtual void SaveToBuffer(CByteBuffer* buffer, int32_t withChildren) noexcept;  // 127
  virtual void Open() noexcept;                           // 128
  virtual void Close() noexcept;                          // 129

 private:
  CHsControl& m_pane;
};

}  // namespace qz
