/*
 * Passes the host's calls on to a looper, its storage-mode variant or a break band. Each facade
 * keeps a reference to its control and no state of its own, so what one call sets the next reads
 * back from the control. The operations run inside GuardedEntry because they are noexcept and an
 * exception must not cross to the host. Flags travel as int32_t: a nonzero value means on, and 0
 * or 1 comes back.
 */
#include "controls/loopers/LooperFacade.h"

#include "controls/loopers/BreakControl.h"
#include "controls/loopers/LooperControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CLooperFacade::CLooperFacade(CLooperControl& looper) : CTableFacade(looper), m_looper(looper) {}

// A column that failed half-way is taken back before the failure reaches the guard: the
// host is told that no column was made, and none was.
int32_t CLooperFacade::AddAttributeColumn(const char16_t* name) noexcept {
  return GuardedEntry<int32_t>(-1, [&]() -> int32_t {
    // The count taken here marks where the rollback stops: columns are deleted from the end, so
    // those that were there before stay.
    const int32_t before = m_looper.GetColumnCount();
    try {
      int32_t index = -1;
      if (!m_looper.AddPlainAttributeColumn(name, nullptr, index)) return -1;
      return index;
    } catch (...) {
      while (m_looper.GetColumnCount() > before) m_looper.DeleteColumn(m_looper.GetColumnCount() - 1);
      throw;
    }
  });
}

// The return value is the column's number, not its display position. With one column present,
// adding at position 0 gives index 1 and last 1; the column is moved to the front, yet 1 is
// returned and still names it.
int32_t CLooperFacade::AddAttributeColumnAt(const char16_t* name, int32_t position) noexcept {
  return GuardedEntry<int32_t>(-1, [&]() -> int32_t {
    // The nested call handles its own failures and answers -1, so from here on only the caption
    // and the move can leave a column to take back.
    const int32_t index = AddAttributeColumn(name);
    if (index < 0) return -1;
    CTableColumn* column = m_looper.GetTableColumn(index);
    try {
      column->SetCaptionText(name);
      const int32_t last = m_looper.GetColumnCount() - 1;
      // A negative position, or one at or past the last, leaves the new column at the end.
      if (position >= 0 && position < last) (void)m_looper.MoveColumn(position, index);
    } catch (...) {
      // The number is looked up again from the pointer, so the deletion does not rely on the index
      // taken before the move.
      m_looper.DeleteColumn(m_looper.IndexOfColumn(column));
      throw;
    }
    return index;
  });
}

const char16_t* CLooperFacade::GetColumnName(int32_t n) noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    CTableColumn* column = m_looper.GetTableColumn(n);
    return column ? column->GetName() : nullptr;
  });
}

int32_t CLooperFacade::RenameColumn(int32_t n, const char16_t* name) noexcept {
  return GuardedEntry([&]() -> int32_t {
    CTableColumn* column = m_looper.GetTableColumn(n);
    if (!column || !name) return 0;
    column->SetName(name);
    return 1;
  });
}

int32_t CLooperFacade::SetColumnTarget(int32_t n, const char16_t* target, int32_t property) noexcept {
  return GuardedEntry([&]() -> int32_t {
    // A null name and a name that is not found both reach the looper as a null control.
    CElement* control = target ? m_looper.FindElement(target, nullptr, kFindChildren | kFindDescendants) : nullptr;
    return m_looper.SetColumnTarget(n, control, property) ? 1 : 0;
  });
}

// The heights need the looper's style set: without one the values are not kept and GetRowHeights
// gives 0 for both.
void CLooperFacade::SetRowHeights(int32_t first, int32_t second) noexcept {
  GuardedEntry([&] { m_looper.SetRowHeights(first, second); });
}

void CLooperFacade::GetRowHeights(int32_t* first, int32_t* second) noexcept {
  GuardedEntry([&] {
    // Either pointer may be null when the host wants only one height.
    if (first) *first = m_looper.GetRowHeight(0);
    if (second) *second = m_looper.GetRowHeight(1);
  });
}

void CLooperFacade::SetOptionBit0(int32_t on) noexcept {
  GuardedEntry([&] { m_looper.SetOptionBit0(on != 0); });
}
int32_t CLooperFacade::GetOptionBit0() noexcept {
  return GuardedEntry([&] { return static_cast<int32_t>(m_looper.GetOptionWord() & 1u); });
}
int32_t CLooperFacade::CountValueColumns() noexcept {
  return GuardedEntry([&] { return m_looper.CountValueColumns(); });
}

CElementFacade* CLooperFacade::GetValueColumnFacade(int32_t n) noexcept {
  return GuardedEntry([&]() -> CElementFacade* {
    CTableColumn* column = m_looper.GetValueColumn(n);
    // The caller owns the reference it gets here and must release it.
    return column ? column->GetFacade() : nullptr;
  });
}

void CLooperFacade::SetExtraInteger(int32_t value) noexcept {
  GuardedEntry([&] { m_looper.SetExtraInteger(value); });
}
int32_t CLooperFacade::GetExtraInteger() noexcept {
  return GuardedEntry([&] { return m_looper.GetExtraInteger(); });
}
void CLooperFacade::SetExtraText(const char16_t* text) noexcept {
  GuardedEntry([&] { m_looper.SetExtraText(text); });
}

const char16_t* CLooperFacade::GetExtraText() noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    const char16_t* text = m_looper.GetExtraText().GetText();
    // An unset text is given as an empty string, whereas GetColumnName gives null for a missing
    // column.
    return text ? text : u"";
  });
}

CLLoopFacade::CLLoopFacade(CLLoopControl& loop) : CLooperFacade(loop), m_loop(loop) {}

void CLLoopFacade::SetStorageMode(int32_t mode, int32_t force) noexcept {
  GuardedEntry([&] { m_loop.SetStorageMode(mode, force != 0); });
}
int32_t CLLoopFacade::GetStorageMode() noexcept {
  return GuardedEntry([&] { return m_loop.GetStorageMode(); });
}

CBreakFacade::CBreakFacade(CBreakControl& band) : CElementFacade(band), m_band(band) {}

void CBreakFacade::SetInteger(int32_t value) noexcept {
  GuardedEntry([&] { m_band.SetInteger(value); });
}
int32_t CBreakFacade::GetInteger() noexcept {
  return GuardedEntry([&] { return m_band.GetInteger(); });
}
int32_t CBreakFacade::IsHeader() noexcept {
  return GuardedEntry([&] { return m_band.IsHeader() ? 1 : 0; });
}

}  // namespace qz
