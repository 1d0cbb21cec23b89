#pragma once
// CChildLinkList: the links of an HTML static or an image map. The list holds one
// reference on each link; the links have the list's owner as their owner and are
// named after it: the owner's alias, "L", a number.
#include <cstdint>

#include "foundation/containers/TypedArray.h"

namespace qz {

class CChildLinkElement;
class CElement;
class CElementFacade;
struct CSerialOptions;
class CSerialStream;

class CChildLinkList : public CTypedArray<CChildLinkElement*> {
 public:
  static constexpr int32_t kVersion = 20700;
  static constexpr int32_t kNewestVersion = 20799;

  explicit CChildLinkList(CElement* owner) : CTypedArray<CChildLinkElement*>(1), m_pOwner(owner) {}
  ~CChildLinkList() override;

  // The control that holds the list.
  virtual CElement* GetListOwner() const { return m_pOwner; }

  // A new link of the owner appended to the list (the list's reference); when the
  // append fails the link is released and the error passes on.
  CChildLinkElement* CreateLink(CElement* owner);
  // CreateLink with the list's owner, named with n = the count after the append;
  // answers the link's facade (one reference), null when memory runs out.
  CElementFacade* AddLink();
  // Drops the link behind the facade from the list; a link of another list is
  // left as it is. The other links keep their names.
  void RemoveLink(CElementFacade* facade);
  // The facade of link i (one reference), null when i is outside the list.
  CElementFacade* GetLinkFacade(int32_t index);
  // Names every link after its 0-based index.
  void RenumberLinks();
  // The links' memory footprints added up.
  uint32_t GetFootprint();
  // Releases every link.
  void RemoveAll();

  // Block 20700: the length word, the count, each link's state with the options.
  void SaveState(CSerialStream& stream, const CSerialOptions& options);
  // The list is emptied first. The page-description form (the older layout bit of
  // the options) has no version and no length word.
  void LoadState(CSerialStream& stream, const CSerialOptions& options);

 private:
  CElement* m_pOwner;
};

}  // namespace qz
