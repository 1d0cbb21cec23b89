#include "controls/basic/static/StaticItemList.h"

#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"

namespace qz {
namespace {

// The list until the composite controls' child list takes its place: it holds no
// items, saves the empty child-list form and reads it back. A saved list that holds
// items is refused (310011) rather than misread.
class CEmptyStaticItemList final : public IStaticItemList {
 public:
  int32_t GetCount() const override { return 0; }
  uint32_t GetFootprint() const override { return 0; }
  CElement* FindByName(const char16_t* /*name*/) const override { return nullptr; }
  void Save(CSerialStream& stream, const CSerialOptions& /*options*/) const override {
    CStateBlockWriter block(stream, kItemListVersion);
    stream.WriteDword(0);
    block.End();
  }
  void Load(CSerialStream& stream, const CSerialOptions& /*options*/) override {
    CStateBlockReader block(stream, kItemListOldestVersion, kItemListNewestVersion);
    if (stream.ReadDwordValue() != 0) ThrowModuleError(errors::kErrStreamOverrun);
    block.End();
  }
};

}  // namespace

std::unique_ptr<IStaticItemList> MakeStaticItemList(CElement* /*owner*/) {
  return std::make_unique<CEmptyStaticItemList>();
}

}  // namespace qz
