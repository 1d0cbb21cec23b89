#pragma once
// The item list of an HTML static (type 17): its children, saved in the child-list
// form (version 20700 and a block with the count and each item's state). Reached
// through this one interface so that the control does not depend on the list's class.
#include <cstdint>
#include <memory>

namespace qz {

class CElement;
class CElementFacade;
class CSerialStream;
struct CSerialOptions;

inline constexpr int32_t kItemListVersion = 20700;
inline constexpr int32_t kItemListOldestVersion = 20700;
inline constexpr int32_t kItemListNewestVersion = 20799;

class IStaticItemList {
 public:
  virtual ~IStaticItemList() = default;
  virtual int32_t GetCount() const = 0;
  virtual uint32_t GetFootprint() const = 0;
  // The first item whose name matches, null when none (no reference taken).
  virtual CElement* FindByName(const char16_t* name) const = 0;
  virtual void Save(CSerialStream& stream, const CSerialOptions& options) const = 0;
  // Raises the stream's errors; a refused list leaves the items as they were.
  virtual void Load(CSerialStream& stream, const CSerialOptions& options) = 0;
  // A new item at the end, named after its position; its facade with one reference
  // (null when memory runs out).
  virtual CElementFacade* AddItem() = 0;
  // The item behind the facade leaves the list (the list's reference released); a
  // facade of anything else changes nothing.
  virtual void RemoveItem(CElementFacade* facade) = 0;
  // The facade of the item at a 0-based index (one reference), null outside the list.
  virtual CElementFacade* GetItemFacade(int32_t index) = 0;
  // Every item is given its owner and its index again.
  virtual void Renumber() = 0;
};

// The list the HTML static makes for its items.
std::unique_ptr<IStaticItemList> MakeStaticItemList(CElement* owner);

}  // namespace qz
