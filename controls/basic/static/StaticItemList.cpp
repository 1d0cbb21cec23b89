#include "controls/basic/static/StaticItemList.h"

#include "controls/framework/indexed/ChildLinkList.h"
#include "controls/framework/indexed/IndexedElements.h"

namespace qz {
namespace {

// The HTML static's items are a child-link list (block 20700). A load reads into a new
// list and takes it only once the whole block has read, so a refused block leaves the
// items as they were.
class CChildLinkItems final : public IStaticItemList {
 public:
  explicit CChildLinkItems(CElement* owner) : m_pOwner(owner), m_pList(std::make_unique<CChildLinkList>(owner)) {}

  int32_t GetCount() const override { return m_pList->Count(); }
  uint32_t GetFootprint() const override { return m_pList->GetFootprint(); }
  CElement* FindByName(const char16_t* name) const override {
    for (CChildLinkElement* link : *m_pList) {
      if (link->MatchesName(name, nullptr) != 0) return link;
    }
    return nullptr;
  }
  void Save(CSerialStream& stream, const CSerialOptions& options) const override {
    m_pList->SaveState(stream, options);
  }
  void Load(CSerialStream& stream, const CSerialOptions& options) override {
    auto loaded = std::make_unique<CChildLinkList>(m_pOwner);
    loaded->LoadState(stream, options);
    m_pList = std::move(loaded);
  }
  CElementFacade* AddItem() override { return m_pList->AddLink(); }
  void RemoveItem(CElementFacade* facade) override { m_pList->RemoveLink(facade); }
  CElementFacade* GetItemFacade(int32_t index) override { return m_pList->GetLinkFacade(index); }
  void Renumber() override {
    for (CChildLinkElement* link : *m_pList) link->SetOwner(m_pOwner);
    m_pList->RenumberLinks();
  }

 private:
  CElement* m_pOwner;
  std::unique_ptr<CChildLinkList> m_pList;  // never null
};

}  // namespace

std::unique_ptr<IStaticItemList> MakeStaticItemList(CElement* owner) {
  return std::make_unique<CChildLinkItems>(owner);
}

}  // namespace qz
