#pragma once
// The site maps' facades: the control facade's operations, then each control's own
// (positions in comments, going on from 117). Nodes and items cross as the named-node
// objects the host reads through their virtual operations; an item answered as "new"
// is the caller's (its deleting destructor frees it). Texts answered stay valid until
// the next call of the same operation or a change of the control.
#include <cstdint>
#include <string>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CNamedNode;
class CSiteMapControl;
class CSiteMapItem;
class CSiteMapPathControl;

class CSiteMapFacade final : public CControlFacade {
 public:
  explicit CSiteMapFacade(CSiteMapControl& map);

  virtual int32_t GetLevelCount() noexcept;                                        // 117
  // Growing adds default levels, shrinking drops the last ones.
  virtual void SetLevelCount(int32_t count) noexcept;                              // 118
  // Levels count from 0; outside the levels the getters answer 0 and the setters do nothing.
  virtual int32_t GetLevelColumns(int32_t level) noexcept;                         // 119
  virtual void SetLevelColumns(int32_t level, int32_t columns) noexcept;           // 120
  virtual int32_t GetLevelIndent(int32_t level) noexcept;                          // 121
  virtual void SetLevelIndent(int32_t level, int32_t pixels) noexcept;             // 122
  // The class of the level from a list of names (identifier-safe, joined by spaces).
  virtual void SetLevelClass(int32_t level, const char16_t* const* names, int32_t count) noexcept;  // 123
  virtual int32_t GetItemCount() noexcept;                                         // 124
  // Configured item n (from 0), owned by the control; null outside the items.
  virtual CSiteMapItem* GetItem(int32_t n) noexcept;                               // 125
  // A new item for the node (texts in the language) at the index, at the end for -1.
  virtual void InsertItem(CNamedNode* node, int32_t language, int32_t index) noexcept;  // 126
  virtual void RemoveItemOf(CNamedNode* node) noexcept;                            // 127
  virtual void RemoveItem(int32_t n) noexcept;                                     // 128
  virtual void RemoveAllItems() noexcept;                                          // 129
  // The index of the item designating the node, -1 when none.
  virtual int32_t FindItem(CNamedNode* node) noexcept;                             // 130
  // A new item for the node reached by the indexes, walked level by level through
  // what the control shows; *flag (when given) non-zero when the node is the control's
  // page or has children. Null when an index leads nowhere.
  virtual CSiteMapItem* ItemAt(const int32_t* indexes, int32_t count, int32_t* flag) noexcept;  // 131

 private:
  CSiteMapControl& m_map;
};

class CSiteMapPathFacade final : public CControlFacade {
 public:
  explicit CSiteMapPathFacade(CSiteMapPathControl& path);

  virtual void SetSeparator(const char16_t* text) noexcept;                        // 117
  virtual const char16_t* GetSeparator() noexcept;                                 // 118
  virtual void SetSeparatorImage(int32_t on) noexcept;                             // 119
  virtual int32_t GetSeparatorImage() noexcept;                                    // 120
  virtual void SetLastLink(int32_t on) noexcept;                                   // 121
  virtual int32_t GetLastLink() noexcept;                                          // 122
  // Class text 0 (links), 1 (separator) or 2 (last item) from a list of names.
  virtual void SetClassText(int32_t n, const char16_t* const* names, int32_t count) noexcept;  // 123
  // The title of item n (from 0); null outside the items.
  virtual const char16_t* GetItemTitle(int32_t n) noexcept;                        // 124
  virtual int32_t GetItemCount() noexcept;                                         // 125
  // Selects item n (from 0): the clicked number becomes n + 1; answers a new item for
  // its node (null outside the items) with the flag of CSiteMapFacade::ItemAt.
  virtual CSiteMapItem* SelectItem(int32_t n, int32_t* flag) noexcept;             // 126

 private:
  CSiteMapPathControl& m_path;
};

}  // namespace qz
