#pragma once
// CBindingPath: the parsed form of an item binding, "source.item[subscript]" followed
// by up to two TAB-separated link levels "source.key.display[subscript]" (or with ":"
// before the display item). The path reads its value from the data context (following
// the links by seeking the key item of each linked source) and writes it back when it
// has no link. Source and item names travel to the data context as names only.
#include <cstdint>

#include "controls/framework/binding/HostBinding.h"
#include "controls/framework/binding/HostDataContext.h"
#include "controls/framework/registry/PropertyList.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

class CElement;
class CValue;
class CXError;


// The value the binding shows when it cannot read, and when a link finds nothing.
inline constexpr const char16_t* kUnreadableValue = u"#####";
inline constexpr const char16_t* kNoLinkValue = u"###";

// Seek mode of link lookups, restore mode of saved positions, kind of the context's
// last error, and the item option that marks a written value as null.
inline constexpr int32_t kSeekLinkMode = 0x201000;
inline constexpr int32_t kRestoreLinkMode = 4;
inline constexpr int32_t kReportLastErrorCode = 2000;
inline constexpr int32_t kItemOptionNull = 92;
inline constexpr int32_t kNoPosition = -1;

// One level of a path. Level 0 uses the item; link levels use the key and the
// display item (kept in m_sItem).
struct CBindingLevel {
  COwnedString m_sSource;
  COwnedString m_sResolved;
  COwnedString m_sItem;
  int32_t m_nSubscript = -1;
  COwnedString m_sKey;

  void Clear();
  int32_t SubscriptOrOne() const { return m_nSubscript < 0 ? 1 : m_nSubscript; }
  // Fills the resolved name on first use; false when the level names nothing.
  [[nodiscard]] bool Resolve(IHostSourceResolver* resolver);
};

// A saved position of a linked source during one load.
struct CSavedPosition {
  IHostDataContext* m_pContext = nullptr;
  int32_t m_nPosition = kNoPosition;
};

// Answers the description value of the item in place of the data context.
class IDescriptionDelegate {
 public:
  virtual bool GetDescriptionValue(int32_t subscript, CValue& value) = 0;

 protected:
  ~IDescriptionDelegate() = default;
};

class CBindingPath {
 public:
  CBindingPath() = default;
  CBindingPath(const CBindingPath&) = delete;
  CBindingPath& operator=(const CBindingPath&) = delete;
  ~CBindingPath() { DropItem(); }

  // Parses the text; false (with 310075 in the error object when one is given) when
  // it does not parse, level 0 then names nothing.
  [[nodiscard]] bool SetText(const char16_t* text, CXError* error);
  const char16_t* GetText() const { return m_sText.GetText(); }
  void Clear();

  // The source at the front of the path becomes `name` (unless already that name).
  void RenameSource(const char16_t* name);

  // Reads level 0 and follows the links into `value`; errors are raised on the
  // element. `positions` holds one saved position per link level (or is null: the
  // positions are not saved).
  [[nodiscard]] bool ReadItemValue(CElement* element, IHostDataContext* context, CValue& value,
                                   CSavedPosition* positions, bool alternative);
  // One link level: the value in is the key, the value out the display item.
  [[nodiscard]] bool LookUpLink(int32_t level, CElement* element, IHostDataContext* context, CValue& value,
                                CSavedPosition* position, CXError* error);
  // Source to element (the element's property m_nProperty).
  void LoadIntoElement(CElement* element, IHostDataContext* context);
  // Element to source; never for a path with links.
  [[nodiscard]] bool StoreFromElement(CElement* element);
  bool GetDescriptionValue(IHostDataContext* context, IHostSourceResolver* resolver, CValue& value);

  void DropItem();

  CBindingLevel& Level(int32_t n) { return m_aLevels[n]; }
  const CBindingLevel& Level(int32_t n) const { return m_aLevels[n]; }
  bool HasLinks() const { return !m_aLevels[1].m_sSource.IsEmpty(); }
  void SetDescriptionDelegate(IDescriptionDelegate* delegate) { m_pDescription = delegate; }

  int32_t m_nProperty = kPropValue;

 private:
  [[nodiscard]] bool ParseLevel(const COwnedString& part, bool link, CBindingLevel& level);

  COwnedString m_sText;
  CBindingLevel m_aLevels[3];
  IHostDataItem* m_pHeldItem = nullptr;
  IHostDataContext* m_pHeldContext = nullptr;
  IDescriptionDelegate* m_pDescription = nullptr;
};

// Whether a value counts as empty for link lookups: NULL or marked, a number equal to
// 0, or a text of length 0.
bool IsEmptyBindingValue(const CValue& value);
// The language value type of a database item type; 0 for unknown types.
int32_t ItemTypeToValueType(int32_t itemType);

}  // namespace qz
