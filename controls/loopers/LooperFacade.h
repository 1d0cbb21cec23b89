#pragma once
// The facades of the loopers and of the break band, through which the host drives
// them: the looper's operations follow the table's, the storage mode of CLLoopControl
// follows the looper's. Column numbers are 0-based.
#include <cstdint>

#include "controls/tables/table/TableFacade.h"

namespace qz {

class CBreakControl;
class CLLoopControl;
class CLooperControl;

class CLooperFacade : public CTableFacade {
 public:
  explicit CLooperFacade(CLooperControl& looper);

  // A new attribute column of that name; its index, -1 when none was made.
  virtual int32_t AddAttributeColumn(const char16_t* name) noexcept;
  // The same at a display position; its caption is its name.
  virtual int32_t AddAttributeColumnAt(const char16_t* name, int32_t position) noexcept;
  // The name of column n (null when none) and its renaming.
  virtual const char16_t* GetColumnName(int32_t n) noexcept;
  virtual int32_t RenameColumn(int32_t n, const char16_t* name) noexcept;
  // The target of attribute column n: the control of that name among the looper's and
  // its bands' controls, and the property; the band holding the target is looked up
  // again. 0 when either is missing.
  virtual int32_t SetColumnTarget(int32_t n, const char16_t* target, int32_t property) noexcept;
  // The two row heights.
  virtual void SetRowHeights(int32_t first, int32_t second) noexcept;
  virtual void GetRowHeights(int32_t* first, int32_t* second) noexcept;
  virtual void SetOptionBit0(int32_t on) noexcept;
  virtual int32_t GetOptionBit0() noexcept;
  // The attribute columns of property 1 or 3: their count, and the n-th one's facade
  // (one reference; null when none).
  virtual int32_t CountValueColumns() noexcept;
  virtual CElementFacade* GetValueColumnFacade(int32_t n) noexcept;
  virtual void SetExtraInteger(int32_t value) noexcept;
  virtual int32_t GetExtraInteger() noexcept;
  virtual void SetExtraText(const char16_t* text) noexcept;
  virtual const char16_t* GetExtraText() noexcept;
  ~CLooperFacade() override = default;

  CLooperControl& GetLooper() const { return m_looper; }

 private:
  CLooperControl& m_looper;
};

class CLLoopFacade final : public CLooperFacade {
 public:
  explicit CLLoopFacade(CLLoopControl& loop);
  virtual void SetStorageMode(int32_t mode, int32_t force) noexcept;
  virtual int32_t GetStorageMode() noexcept;

 private:
  CLLoopControl& m_loop;
};

class CBreakFacade final : public CElementFacade {
 public:
  explicit CBreakFacade(CBreakControl& band);
  virtual void SetInteger(int32_t value) noexcept;
  virtual int32_t GetInteger() noexcept;
  virtual int32_t IsHeader() noexcept;

 private:
  CBreakControl& m_band;
};

}  // namespace qz
