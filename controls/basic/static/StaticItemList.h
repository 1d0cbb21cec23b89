#pragma once
// The item list of an HTML static (type 17): its children, saved in the child-list
// form (version 20700 and a block with the count and each item's state). Reached
// through this one interface so that the control does not depend on the list's class.
#include <cstdint>
#include <memory>

namespace qz {

class CElement;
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
};

// The list the HTML static makes for its items.
std::unique_ptr<IStaticItemList> MakeStaticItemList(CElement* owner);

}  // namespace qz
