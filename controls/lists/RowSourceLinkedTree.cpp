// The depth-first reading of a tree-view table's levels (CRowSourceBase): each record
// or element of a level becomes a node under its parent row, then its children are
// read before its next sibling. A level's children are the records of the next
// level's file filtered on their link item, or for memory content the elements of
// a lookup cache found by the parent's value (or the member content of the parent
// element). A fill stops at its limit; when that is the first page, the state is
// kept and later batches go on from the same place.
#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "controls/lists/RowSourceBase.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/values/InlineValueArray.h"
#include "foundation/values/Value.h"

namespace qz {
namespace linked_tree {

// Answers of ReadLevelRecord.
constexpr int32_t kLevelRow = 1;
constexpr int32_t kLevelError = 2;
// The record just read brought the batch to its limit. TraverseTree still enters the record's
// children before it pauses.
constexpr int32_t kLevelRowAtLimit = 3;
// The level gave no further record and the read left no error, which is how ReadLevelRecord tells
// an end from kLevelError.
constexpr int32_t kLevelEnd = 4;
// A record beyond the client's maximum of rows exists (read without a node).
constexpr int32_t kLevelBeyondMaximum = 5;
// The read flag that reads without adding a node.
constexpr int32_t kReadWithoutNode = 8;
constexpr int32_t kReadDeeper = 2;

// Drops the first character of a memory content name from the link description. An empty name is
// returned as it is, because substr(1) on an empty text would throw.
std::u16string WithoutMarker(const std::u16string& name) { return name.empty() ? name : name.substr(1); }

// The decimal digits are plain ASCII, so widening them one char at a time gives correct UTF-16.
std::u16string Digits(int64_t n) {
  const std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

bool HasError(const CXError& error) { return error.GetSeverity() != kSeverityNone; }

}  // namespace linked_tree

const char16_t* CRowSourceBase::GetControlName() const {
  const char16_t* name = m_pClient ? m_pClient->GetControlName() : nullptr;
  return name ? name : u"";
}

// Fills the names of a level from the client's link description; callers pass null for the names
// they don't need. A recursive link is asked for level 0 whatever the level, and any answer other
// than 1 counts as no names.
bool CRowSourceBase::NamesOf(int32_t level, std::u16string* file, std::u16string* order, std::u16string* display,
                             std::u16string* link, std::u16string* parent) {
  ITreeLinkDescription* description = m_pClient ? m_pClient->GetLinkDescription() : nullptr;
  if (!description) return false;
  if (description->IsRecursive()) level = 0;
  return description->GetLevelNames(level, file, order, display, link, parent) == 1;
}

// Points the row source at the file and order of a level. It answers 0 when the level has no
// names; the answer of SetSource doesn't count.
int32_t CRowSourceBase::LevelNames(CLinkWalk& state, int32_t level) {
  std::u16string file;
  std::u16string order;
  if (!NamesOf(state.m_bRecursive ? 0 : level, &file, &order, nullptr, nullptr, nullptr)) return 0;
  (void)SetSource(file.c_str(), order.c_str());  // memory content keeps its names
  return 1;
}

// Builds the path of a level whose content is a member of the parent element. With "ORDERS" above
// and "ORDERS.LINES" here (markers removed), a parent element at index 1 gives "ORDERS[2].LINES".
// One level further, "ORDERS.LINES.PARTS" at index 0 extends the stored path to
// "ORDERS[2].LINES[1].PARTS". False means the level isn't such a member, and DescendLevel then
// looks its elements up by key.
bool CRowSourceBase::FormatLevelPath(CLinkWalk& state, int32_t level, std::u16string& path) {
  if (level <= 0 || m_sContentName.empty()) return false;
  std::u16string name;
  std::u16string above;
  if (!NamesOf(level, &name, nullptr, nullptr, nullptr, nullptr) ||
      !NamesOf(level - 1, &above, nullptr, nullptr, nullptr, nullptr))
    return false;
  // For a recursive link both names are those of level 0, so they are equal and the length test
  // below rejects them: a recursive link is followed by key, not by path.
  const std::u16string parentName = linked_tree::WithoutMarker(above);
  const std::u16string ownName = linked_tree::WithoutMarker(name);
  if (parentName.empty() || ownName.size() <= parentName.size() + 1 ||
      ownName.compare(0, parentName.size(), parentName) != 0 || ownName[parentName.size()] != u'.')
    return false;
  // The member of the parent element: the element is named by its place in its
  // content (counted from 1), which the cache keeps with it.
  CLookupCache* entry = m_oCaches.GetCurrent();
  // Without a current element there is no place to put between the brackets, so no path can be
  // formed.
  if (!entry || entry->GetIndex() < 0) return false;
  const int64_t place = entry->Item(static_cast<size_t>(entry->GetIndex())).m_nIndex + 1;
  path = (state.m_sPath.empty() ? parentName : state.m_sPath) + u"[" + linked_tree::Digits(place) + u"]." +
         ownName.substr(parentName.size() + 1);
  return true;
}

// Limits the file to the records whose item equals the key, by giving the key as both the lower
// and the upper bound. Setting it again with another key replaces the bounds for the next parent.
bool CRowSourceBase::FilterLevel(CLinkWalk& state, const std::u16string& file, const std::u16string& item,
                                 const CValue& key, CXError* error) {
  if (!m_pDataContext) return false;
  const int32_t set = m_pDataContext->SetRangeFilter(file.c_str(), item.c_str(), key, key, 0);
  (void)TakeLastError();
  if (!set) {
    CopyContextError(error);
    return false;
  }
  // Each file and item pair is noted once, however many parents set a filter on it, so that
  // EndLinkedFill can reset them all when the walk is over.
  const auto filtered = std::make_pair(file, item);
  if (std::find(state.m_aFiltered.begin(), state.m_aFiltered.end(), filtered) == state.m_aFiltered.end())
    state.m_aFiltered.push_back(filtered);
  return true;
}

// Selects the children of one parent and stores in `saved` what AscendLevel needs to come back: a
// cache cursor for memory content, a saved position for a file. On failure nothing is left in
// `saved` to be freed.
int32_t CRowSourceBase::OpenLevel(CLinkWalk& state, int32_t level, const CValue& key, CLinkLevel& saved,
                                  std::u16string& path, CXError* error) {
  std::u16string file;
  std::u16string order;
  std::u16string link;
  if (!NamesOf(level, &file, &order, nullptr, &link, nullptr)) return 0;
  if (!m_sContentName.empty()) {
    saved.m_pCursor = m_oCaches.NewCursor();
    // An empty path means the level is found by its link item and the parent's value. A path
    // already leads to the one member content of the parent element, so no link item is given.
    const bool selected =
        path.empty()
            ? m_oCaches.SelectWithKey(linked_tree::WithoutMarker(file).c_str(), link.c_str(), key, order.c_str(), error)
            : m_oCaches.Select(path.c_str(), u"", order.c_str(), error);
    if (!selected) {
      saved.m_pCursor.reset();
      return 0;
    }
    return 1;
  }
  // The position is taken before the filter is set. With a recursive link this is the parent's own
  // file, and the filter for the children would otherwise cost the walk its place among the
  // parent's siblings.
  int32_t position = -1;
  (void)SavePosition(&position, file.c_str(), u"");
  (void)TakeLastError();
  if (!FilterLevel(state, file, link, key, error)) {
    FreePosition(position);
    return 0;
  }
  saved.m_nPosition = position;
  return 1;
}

// Runs at the start of every batch, but opens a filtered top level only for the first read of a
// recursive file link. When a paused walk continues, m_nRowsRead is no longer 0 and the existing
// filter and position must stay. The position saved here goes to the caller, who restores it after
// the walk.
int32_t CRowSourceBase::TraverseInit(CLinkWalk& state, int32_t* position, CXError* error) {
  *position = -1;
  if (!LevelNames(state, state.m_nLevel)) return 0;
  if (!state.m_bRecursive || state.m_nRowsRead != 0 || state.m_nLevel != 0 || m_pClient->IsMemoryContent()) return 1;
  // A recursive file link: the top nodes are the records whose link item holds the
  // empty value (0 for the range types).
  std::u16string file;
  std::u16string link;
  if (!NamesOf(0, &file, nullptr, nullptr, &link, nullptr)) return 0;
  CValue key;
  if (IsRangeItemType(m_pDataContext, file.c_str(), link.c_str())) {
    key.SetInt64(0);
  } else {
    key.ResetToType(kTypeWideText);
  }
  CLinkLevel top;
  std::u16string path;
  if (!OpenLevel(state, 0, key, top, path, error)) return 0;
  *position = top.m_nPosition;
  // The key and the flag are kept in the state because a descent in a recursive link overwrites
  // this filter; AscendLevel and ContinueLinkedTree set it again from them.
  state.m_vKey = key;
  state.m_bFiltered = true;
  return 1;
}

// Reads one record or element of the current level and turns the outcome into one of the kLevel
// answers. The counters advance only for a record within the client's maximum, so an error, an end
// or a probe leaves them as they were.
int32_t CRowSourceBase::ReadLevelRecord(CLinkWalk& state, int64_t* row, CXError* error) {
  ITreeLinkDescription* link = m_pClient->GetLinkDescription();
  int32_t named = 1;
  NameLevelItem(state.m_nLevel, &named);
  IHostContent* content = nullptr;
  if (!m_sContentName.empty()) {
    CLookupCache* entry = m_oCaches.GetCurrent();
    if (!entry) return linked_tree::kLevelError;
    link->SetCurrentContent(entry->GetContentName().c_str());
    content = entry->ResolveContent(error);
    if (!content) return linked_tree::kLevelError;
    // EndElementBinding is called even when the binding was refused, and the content's reference
    // is given back on this path as on the normal one.
    if (!m_pClient->BeginElementBinding(content, error)) {
      m_pClient->EndElementBinding();
      content->Release();
      return linked_tree::kLevelError;
    }
  }
  // The caller's flags apply to the top level. Below it only the bit for reading without a node is
  // passed on: flags of 9 become 8, flags of 1 become kReadDeeper.
  int32_t flags = state.m_nLevel == 0 ? state.m_nFlags
                                      : ((state.m_nFlags & linked_tree::kReadWithoutNode) ? linked_tree::kReadWithoutNode
                                                                                          : linked_tree::kReadDeeper);
  if (!named) flags |= linked_tree::kReadWithoutNode;
  // Once the client holds its maximum, a record is only looked for: the tree is full
  // only when one more exists, and its node is not added.
  const int64_t most = m_pClient->GetMaxRows();
  // With a maximum of 100, the read made after 100 records is a probe. If it finds a record the
  // tree is reported as full; if it finds none the level simply ends and the walk looks on in the
  // levels above.
  const bool probe = state.m_nRowsRead >= most;
  if (probe) flags |= linked_tree::kReadWithoutNode;
  CXError local;
  // The reads answer false both at the end and on failure, so an error object is needed even when
  // the caller gave none.
  CXError* sink = error ? error : &local;
  // A count of 0 at this level, as DescendLevel sets it, asks for the first child; any other count
  // continues with the next sibling.
  const bool read = state.m_nRowsAtLevel == 0 ? ReadFirstLinked(flags, state.m_nParentRow, row, sink)
                                              : ReadNextLinked(flags, state.m_nParentRow, row, sink);
  if (content) {
    m_pClient->EndElementBinding();
    content->Release();
  }
  if (!read) return linked_tree::HasError(*sink) ? linked_tree::kLevelError : linked_tree::kLevelEnd;
  if (probe) return linked_tree::kLevelBeyondMaximum;
  ++state.m_nRowsRead;
  ++state.m_nRowsAtLevel;
  // A batch pauses at its limit; at the client's maximum the walk goes on to look.
  return state.m_nRowsRead >= state.m_nLimit && state.m_nLimit < most ? linked_tree::kLevelRowAtLimit
                                                                       : linked_tree::kLevelRow;
}

// Enters the children of the record just read. The parent's state is gathered in `saved` and goes
// on the stack only once the new level is open; on failure the level, parent row, count and names
// are put back and the walk ends.
int32_t CRowSourceBase::DescendLevel(CLinkWalk& state, int64_t parentRow, CXError* error) {
  const bool memory = !m_sContentName.empty();
  CLinkLevel saved;
  saved.m_nParentRow = state.m_nParentRow;
  saved.m_nRowsAtLevel = state.m_nRowsAtLevel;
  saved.m_sPath = state.m_sPath;
  saved.m_vKey = state.m_vKey;
  saved.m_bFiltered = state.m_bFiltered;
  const int32_t parentLevel = state.m_nLevel;
  std::u16string parentItem;
  (void)NamesOf(parentLevel, nullptr, nullptr, nullptr, nullptr, &parentItem);
  const int32_t level = parentLevel + 1;

  // The parent's value must be read while the parent's source and record are still current, so
  // this comes before LevelNames switches to the child level.
  CValue key;
  std::u16string path;
  const bool member = memory && FormatLevelPath(state, level, path);
  if (!member) {
    if (parentItem.empty()) {
      if (error) error->SetError(errors::kErrLevelWithoutParent, linked_tree::Digits(level).c_str());
      return 0;
    }
    key.ResetToType(kTypeWideText);
    if (memory) {
      CLookupCache* entry = m_oCaches.GetCurrent();
      if (!entry || !entry->ReadItemOfCurrent(key, parentItem.c_str(), error)) return 0;
    } else {
      ReadItemValue(key, parentItem.c_str());
    }
  }
  state.m_nLevel = level;
  state.m_nParentRow = parentRow;
  state.m_nRowsAtLevel = 0;
  if (!LevelNames(state, level) || !OpenLevel(state, level, key, saved, path, error)) {
    state.m_nLevel = parentLevel;
    state.m_nParentRow = saved.m_nParentRow;
    state.m_nRowsAtLevel = saved.m_nRowsAtLevel;
    (void)LevelNames(state, parentLevel);
    return 0;
  }
  // A level found by key has no path of its own. Leaving the path empty makes a member level below
  // it start again from the plain content name.
  state.m_sPath = member ? path : std::u16string();
  state.m_vKey = key;
  state.m_bFiltered = !memory;
  state.m_aStack.push_back(std::move(saved));
  return 1;
}

// Goes back to the parent level after its children are exhausted. The level number is lowered
// first, since the names, and for a recursive link the filter, are looked up by it.
void CRowSourceBase::AscendLevel(CLinkWalk& state) {
  if (state.m_aStack.empty()) return;
  --state.m_nLevel;
  (void)LevelNames(state, state.m_nLevel);
  CLinkLevel saved = std::move(state.m_aStack.back());
  state.m_aStack.pop_back();
  if (m_sContentName.empty()) {
    // One file at every level: the filter of the level left goes, the one of the
    // level given back returns before its record does.
    if (state.m_bRecursive && saved.m_bFiltered) {
      std::u16string file;
      std::u16string link;
      if (NamesOf(state.m_nLevel, &file, nullptr, nullptr, &link, nullptr))
        (void)FilterLevel(state, file, link, saved.m_vKey, nullptr);
    }
    (void)RestorePosition(saved.m_nPosition, kRestoreFree | kRestoreBrowse, 0);
  } else if (saved.m_pCursor) {
    m_oCaches.RestoreCursor(*saved.m_pCursor);
  }
  // The restored count is at least 1, as a parent record was read before the descent, so the next
  // read goes on with the parent's next sibling.
  state.m_sPath = std::move(saved.m_sPath);
  state.m_nParentRow = saved.m_nParentRow;
  state.m_nRowsAtLevel = saved.m_nRowsAtLevel;
  state.m_vKey = saved.m_vKey;
  state.m_bFiltered = saved.m_bFiltered;
}

// Gives up the saved places of all open levels without returning to them. The identifiers are set
// to -1 so that none is used again after being freed.
void CRowSourceBase::FreeLinkLevels(CLinkWalk& state) {
  for (CLinkLevel& level : state.m_aStack) {
    FreePosition(level.m_nPosition);
    level.m_nPosition = -1;
    level.m_pCursor.reset();
  }
  state.m_aStack.clear();
  FreePosition(state.m_nPausePosition);
  state.m_nPausePosition = -1;
}

// Walks the tree until it is complete, paused or failed. An answer of 1 with *paused at 0 means
// everything was read; with *paused at 1 the walk stopped at the batch limit or found a record
// beyond the maximum. An answer of 0 is an error.
int32_t CRowSourceBase::TraverseTree(CLinkWalk& state, int32_t* paused, int32_t* position, CXError* error) {
  *paused = 0;
  if (!TraverseInit(state, position, error)) return 0;
  for (;;) {
    int64_t row = state.m_nParentRow;
    const int32_t read = ReadLevelRecord(state, &row, error);
    if (read == linked_tree::kLevelError) return 0;
    if (read == linked_tree::kLevelBeyondMaximum) {
      *paused = 1;
      return 1;
    }
    if (read == linked_tree::kLevelEnd) {
      if (state.m_nLevel == 0) return 1;
      AscendLevel(state);
      continue;
    }
    // The level count is the number of the deepest level: with a count of 1, records of level 0
    // are entered and those of level 1 are not. A recursive link that still yields a record at
    // that depth is an error, as records that link back to themselves would otherwise be followed
    // without end.
    if (state.m_nLevel < state.m_nLevelCount) {
      if (!DescendLevel(state, row, error)) return 0;
    } else if (state.m_bRecursive) {
      if (error) error->SetError(errors::kErrRecursiveLevel, linked_tree::Digits(state.m_nLevel).c_str());
      return 0;
    }
    // The pause is tested after the descent, so the kept state already stands before the first
    // child. Pausing earlier would make the next batch start with the sibling and lose these
    // children.
    if (read == linked_tree::kLevelRowAtLimit) {
      *paused = 1;
      return 1;
    }
  }
}

// Closes a batch. A kept walk retains its stack and its filters for ContinueLinkedTree; otherwise
// the filters are reset, the saved places freed and the names from before the walk put back.
void CRowSourceBase::EndLinkedFill(CLinkWalk& state, bool kept) {
  if (kept) {
    // Where the traversal stands, for the next batch; then the top level's names.
    state.m_nPausePosition = m_sContentName.empty() ? SaveCurrentPosition(true) : -1;
    (void)LevelNames(state, 0);
    return;
  }
  if (m_pDataContext) {
    for (const auto& [file, item] : state.m_aFiltered) m_pDataContext->ResetFilter(file.c_str(), item.c_str());
  }
  state.m_aFiltered.clear();
  FreeLinkLevels(state);
  (void)SetSource(m_sFileBeforeWalk.c_str(), m_sItemBeforeWalk.c_str());
}

void CRowSourceBase::FreeLinkWalk() {
  if (!m_pLinkWalk) return;
  // The member is emptied before the cleanup, so the row source holds no walk while EndLinkedFill
  // runs; the local pointer deletes it on return.
  std::unique_ptr<CLinkWalk> walk = std::move(m_pLinkWalk);
  EndLinkedFill(*walk, false);
}

// Fills the tree from the start, up to one page for files that may pause and up to the client's
// maximum otherwise. It answers 1 for a paused fill too; the rest then comes through
// ContinueLinkedTree.
int32_t CRowSourceBase::ReadLinkedTree(int32_t copyFlag, CXError* error) {
  ITreeLinkDescription* link = m_pClient ? m_pClient->GetLinkDescription() : nullptr;
  if (!link) return 0;
  // An earlier paused walk must end before the names are saved below: ending it puts back the
  // source from before that walk, and those are the names to remember.
  FreeLinkWalk();
  const bool memory = !m_sContentName.empty();
  int64_t batch = link->GetMaxRows();
  if (memory || !MayPauseLinkedFill()) batch = INT_MAX;
  m_nBatchSize = static_cast<int32_t>(std::clamp<int64_t>(batch, 1, INT_MAX));
  m_bKeyedContent = 1;
  const int64_t most = m_pClient->GetMaxRows();
  auto state = std::make_unique<CLinkWalk>();
  state->m_bRecursive = link->IsRecursive() ? 1 : 0;
  state->m_nLevelCount = link->GetLevelCount();
  // With a page of 50 and a maximum of 1000 the walk pauses at 50. With a maximum of 30 the limit
  // equals the maximum, so ReadLevelRecord doesn't pause but probes for a 31st record.
  state->m_nLimit = std::min<int64_t>(batch, most);
  state->m_nFlags = copyFlag;
  m_sFileBeforeWalk = GetFileName();
  m_sItemBeforeWalk = m_sItemName;

  CXError local;
  CXError* sink = error ? error : &local;
  if (memory) {
    m_oCaches.Attach(link, this);
    std::u16string file;
    std::u16string order;
    std::u16string linkItem;
    if (!NamesOf(0, &file, &order, nullptr, &linkItem, nullptr) ||
        !m_oCaches.Select(linked_tree::WithoutMarker(file).c_str(), linkItem.c_str(), order.c_str(), sink)) {
      m_oCaches.Clear();
      return 0;
    }
  }
  int32_t paused = 0;
  int32_t position = -1;
  const int32_t traversed = TraverseTree(*state, &paused, &position, sink);
  bool keep = false;
  if (traversed && paused) {
    // Pausing below the maximum means a further batch can follow. In the other cases the rows are
    // cut off here, and the user is told through the link description.
    if (state->m_nRowsRead < most && !memory) {
      keep = true;
    } else {
      CXError limit;
      ReportRowLimit(&limit, state->m_nLimit);
      link->ShowError(limit);
    }
  }
  if (memory) m_oCaches.Clear();
  EndLinkedFill(*state, keep);
  if (keep) {
    const int64_t read = state->m_nRowsRead;
    m_pLinkWalk = std::move(state);
    SetBatchSize(static_cast<int32_t>(std::min<int64_t>(read, INT_MAX)));
  }
  (void)RestorePosition(position, kRestoreFree, 0);
  return traversed ? 1 : 0;
}

// Reads the next batch of a paused walk. It answers 1 while the walk is paused again and more may
// follow, and 0 when it is complete, failed, or stopped at the client's maximum; the walk is freed
// in those cases.
int32_t CRowSourceBase::ContinueLinkedTree(int64_t rows, CXError* error) {
  ITreeLinkDescription* link = m_pClient ? m_pClient->GetLinkDescription() : nullptr;
  if (!m_pLinkWalk || !link) {
    FreeLinkWalk();
    return 0;
  }
  CLinkWalk& state = *m_pLinkWalk;
  const int64_t most = m_pClient->GetMaxRows();
  // The limit counts from the start of the fill, not from this batch: 50 rows and a request for 25
  // give 75, or 60 when that is the maximum. A request of 0 or less still advances by one.
  state.m_nLimit = std::min<int64_t>(state.m_nLimit + std::max<int64_t>(rows, 1), most);
  // Back where the traversal paused: the level's source, its filter, its record.
  (void)LevelNames(state, state.m_nLevel);
  if (state.m_bFiltered) {
    std::u16string file;
    std::u16string linkItem;
    if (NamesOf(state.m_nLevel, &file, nullptr, nullptr, &linkItem, nullptr))
      (void)FilterLevel(state, file, linkItem, state.m_vKey, nullptr);
  }
  // The identifier is taken out of the state first because the restore frees it; left there,
  // FreeLinkLevels would free it a second time.
  const int32_t from = state.m_nPausePosition;
  state.m_nPausePosition = -1;
  if (from != -1) (void)RestorePosition(from, kRestoreFree, 0);
  CXError local;
  CXError* sink = error ? error : &local;
  int32_t paused = 0;
  int32_t position = -1;
  const int32_t traversed = TraverseTree(state, &paused, &position, sink);
  bool keep = false;
  if (traversed && paused) {
    if (state.m_nRowsRead < most) {
      keep = true;
    } else {
      CXError limit;
      ReportRowLimit(&limit, most);
      link->ShowError(limit);
    }
  }
  if (keep) {
    EndLinkedFill(state, true);
  } else {
    FreeLinkWalk();
  }
  (void)RestorePosition(position, kRestoreFree, 0);
  return keep ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Level reads

bool CRowSourceBase::AddLinkedRow(CInlineValueArray& values, int64_t parentRow, int32_t position,
                                  IHostContentElement* element, int64_t* row) {
  ITreeLinkDescription* link = m_pClient->GetLinkDescription();
  // Without a link description the result is the same -1 as for a refused node, and *row keeps the
  // value the caller gave it.
  const int64_t added = link ? link->AddNode(parentRow, values.Values(), values.Count(), position, element) : -1;
  if (added == -1) return false;
  *row = added;
  return true;
}

bool CRowSourceBase::AddLinkedElement(IHostContentElement* element, int32_t flags, int64_t parentRow, int64_t* row,
                                      CXError* error) {
  *row = parentRow;
  // No node is made, so *row stays the parent row and whatever is read below hangs under that row.
  if (flags & linked_tree::kReadWithoutNode) return true;
  CInlineValueArray values(m_pClient->GetValueCount());
  for (CValue& value : values) value.ResetToType(kTypeWideText);
  if (!m_pClient->ReadElementValues(values.Values(), values.Count(), element, error)) return false;
  if (!AddLinkedRow(values, parentRow, -1, element, row)) return false;
  return m_pClient->AttachElement(*row, element, error) != 0;
}

bool CRowSourceBase::AddLinkedRecord(int32_t flags, int64_t parentRow, int64_t* row) {
  *row = parentRow;
  if (flags & linked_tree::kReadWithoutNode) return true;
  CInlineValueArray values(m_pClient->GetValueCount());
  m_pClient->ReadRecordValues(m_pDataContext, values.Values(), values.Count(), 0);
  // The saved position goes to the node with the values, so that the record can be found again
  // from its row.
  const int32_t position = SaveCurrentPosition(true);
  if (AddLinkedRow(values, parentRow, position, nullptr, row)) return true;
  FreePosition(position);  // a refused node keeps no position
  return false;
}

bool CRowSourceBase::ReadFirstLinked(int32_t flags, int64_t parentRow, int64_t* row, CXError* error) {
  *row = parentRow;
  if (!m_pClient) return false;
  if (!m_sContentName.empty()) {
    IHostContentElement* element = m_oCaches.FirstMatch();
    // No match is an end, not a failure: no error is set, and ReadLevelRecord answers kLevelEnd.
    if (!element) return false;
    const bool added = AddLinkedElement(element, flags, parentRow, row, error);
    element->Release();
    return added;
  }
  // The base row source adds the node of a first read in every case.
  return ReadFirst(flags, error) && AddLinkedRecord(flags & ~linked_tree::kReadWithoutNode, parentRow, row);
}

bool CRowSourceBase::ReadNextLinked(int32_t flags, int64_t parentRow, int64_t* row, CXError* error) {
  *row = parentRow;
  if (!m_pClient) return false;
  if (!m_sContentName.empty()) {
    IHostContentElement* element = m_oCaches.NextMatch();
    if (!element) return false;
    const bool added = AddLinkedElement(element, flags, parentRow, row, error);
    // The reference that came with the match is given back whether or not the node was accepted.
    element->Release();
    return added;
  }
  return ReadNext(error) && AddLinkedRecord(flags, parentRow, row);
}

}  // namespace qz
