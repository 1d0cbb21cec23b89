/*
 * Lets the host drive the site map and site map path controls through flat calls made of integers,
 * raw pointers and UTF-16 texts. Each operation does its work inside GuardedEntry, because the
 * functions are noexcept while allocations behind them can throw. A facade refers to its control
 * without owning it, so a call is valid only while the control lives. Null nodes and absent levels
 * become no-ops or neutral answers here, and new items leave as raw pointers that the caller must
 * free.
 */
#include "controls/rich/sitemap/SiteMapFacade.h"

#include <vector>

#include "controls/rich/sitemap/SiteMapControl.h"
#include "foundation/errors/EntryGuard.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// A null array gives an empty list whatever the count, and a null entry counts as an empty name,
// so neither is dereferenced.
std::string ClassOf(const char16_t* const* names, int32_t count) {
  std::vector<std::u16string> list;
  for (int32_t i = 0; names && i < count; ++i) list.emplace_back(names[i] ? names[i] : u"");
  return JoinAsIdentifiers(list);
}

}  // namespace

CSiteMapFacade::CSiteMapFacade(CSiteMapControl& map) : CControlFacade(map), m_map(map) {}

int32_t CSiteMapFacade::GetLevelCount() noexcept {
  return GuardedEntry([&] { return m_map.GetLevelCount(); });
}
void CSiteMapFacade::SetLevelCount(int32_t count) noexcept {
  GuardedEntry([&] { m_map.SetLevelCount(count); });
}
int32_t CSiteMapFacade::GetLevelColumns(int32_t level) noexcept {
  // Level answers null outside the levels, hence the test before the field is read. A 0 can
  // therefore mean either a missing level or a level that stores 0.
  return GuardedEntry([&] { return m_map.Level(level) ? m_map.Level(level)->nColumns : 0; });
}
void CSiteMapFacade::SetLevelColumns(int32_t level, int32_t columns) noexcept {
  GuardedEntry([&] {
    if (CSiteMapLevel* found = m_map.Level(level)) found->nColumns = columns;
  });
}
int32_t CSiteMapFacade::GetLevelIndent(int32_t level) noexcept {
  return GuardedEntry([&] { return m_map.Level(level) ? m_map.Level(level)->nIndent : 0; });
}
void CSiteMapFacade::SetLevelIndent(int32_t level, int32_t pixels) noexcept {
  GuardedEntry([&] {
    if (CSiteMapLevel* found = m_map.Level(level)) found->nIndent = pixels;
  });
}
void CSiteMapFacade::SetLevelClass(int32_t level, const char16_t* const* names, int32_t count) noexcept {
  GuardedEntry([&] {
    // Replaces the whole class text of the level; names set earlier are not kept.
    if (CSiteMapLevel* found = m_map.Level(level)) found->sClass = ClassOf(names, count);
  });
}
int32_t CSiteMapFacade::GetItemCount() noexcept {
  return GuardedEntry([&] { return m_map.GetItemCount(); });
}
CSiteMapItem* CSiteMapFacade::GetItem(int32_t n) noexcept {
  return GuardedEntry([&] { return m_map.Item(n); });
}
void CSiteMapFacade::InsertItem(CNamedNode* node, int32_t language, int32_t index) noexcept {
  GuardedEntry([&] {
    if (node) m_map.InsertItem(*node, language, index);
  });
}
void CSiteMapFacade::RemoveItemOf(CNamedNode* node) noexcept {
  GuardedEntry([&] {
    if (node) m_map.RemoveItemOf(*node);
  });
}
void CSiteMapFacade::RemoveItem(int32_t n) noexcept {
  GuardedEntry([&] { m_map.RemoveItem(n); });
}
void CSiteMapFacade::RemoveAllItems() noexcept {
  GuardedEntry([&] { m_map.RemoveAllItems(); });
}
int32_t CSiteMapFacade::FindItem(CNamedNode* node) noexcept {
  // The guard is given -1 as its own answer because 0 is a valid index and would look like a hit
  // on the first item. A null node answers -1 too.
  return GuardedEntry<int32_t>(-1, [&] { return node ? m_map.FindItem(*node) : -1; });
}
CSiteMapItem* CSiteMapFacade::ItemAt(const int32_t* indexes, int32_t count, int32_t* flag) noexcept {
  return GuardedEntry([&]() -> CSiteMapItem* {
    // Cleared before the arguments are checked, so the early null answer still leaves a defined
    // flag.
    if (flag) *flag = 0;
    if (!indexes || count <= 0) return nullptr;
    bool pageOrBranch = false;
    std::unique_ptr<CSiteMapItem> item = m_map.NewItemAt(std::vector<int32_t>(indexes, indexes + count), pageOrBranch);
    if (flag) *flag = pageOrBranch ? 1 : 0;
    // The unique_ptr owns the item until this point, so an exception before it frees the item;
    // release then passes ownership to the caller.
    return item.release();
  });
}

CSiteMapPathFacade::CSiteMapPathFacade(CSiteMapPathControl& path) : CControlFacade(path), m_path(path) {}

void CSiteMapPathFacade::SetSeparator(const char16_t* text) noexcept {
  GuardedEntry([&] { m_path.SetSeparator(text ? text : u""); });
}
const char16_t* CSiteMapPathFacade::GetSeparator() noexcept {
  return GuardedEntry([&] { return m_path.GetSeparator().c_str(); });
}
void CSiteMapPathFacade::SetSeparatorImage(int32_t on) noexcept {
  GuardedEntry([&] { m_path.SetSeparatorImage(on != 0); });
}
int32_t CSiteMapPathFacade::GetSeparatorImage() noexcept {
  return GuardedEntry([&] { return m_path.IsSeparatorImage() ? 1 : 0; });
}
void CSiteMapPathFacade::SetLastLink(int32_t on) noexcept {
  GuardedEntry([&] { m_path.SetLastLink(on != 0); });
}
int32_t CSiteMapPathFacade::GetLastLink() noexcept {
  return GuardedEntry([&] { return m_path.IsLastLink() ? 1 : 0; });
}
void CSiteMapPathFacade::SetClassText(int32_t n, const char16_t* const* names, int32_t count) noexcept {
  GuardedEntry([&] { m_path.SetClassText(n, ClassOf(names, count)); });
}
const char16_t* CSiteMapPathFacade::GetItemTitle(int32_t n) noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    const CSiteMapItem* item = m_path.Item(n);
    // Keeps two cases apart: an item without a title answers an empty text, and null is left to
    // mean that n is outside the items.
    return item ? (item->Title() ? item->Title() : u"") : nullptr;
  });
}
int32_t CSiteMapPathFacade::GetItemCount() noexcept {
  return GuardedEntry([&] { return m_path.GetItemCount(); });
}
CSiteMapItem* CSiteMapPathFacade::SelectItem(int32_t n, int32_t* flag) noexcept {
  return GuardedEntry([&]() -> CSiteMapItem* {
    bool pageOrBranch = false;
    std::unique_ptr<CSiteMapItem> item = m_path.SelectItem(n, pageOrBranch);
    // The control reports a bool; the host receives it as 0 or 1, and may pass null when it does
    // not want it.
    if (flag) *flag = pageOrBranch ? 1 : 0;
    return item.release();
  });
}

}  // namespace qz
