/*
 * Keeps on/off feature switches as bits of a word pair and shows them to the host as
 * reference-counted items, lists and a set. An item stores just an owner and a number, so tests
 * and changes go straight to the owner's words and items of the same number over one owner agree.
 * Saving gathers the owner's bits into a pair and writes one versioned block; loading reads the
 * whole block before it changes an owner. The set builds its typed lists on the first lookup, by
 * briefly creating a control of each kind, and those lists share the set's global words.
 */
#include "engine/FeatureSwitches.h"

#include "controls/framework/control/Control.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/ExtraSwitches.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/PageEngine.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/core/RefBlock.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {
namespace {

// The switch catalogue: the switches with children.
constexpr int32_t kChildrenOf0[] = {1, 2, 36, 3, 4, 5, 6, 7, 35, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
// The position is the index GetChild takes, and it does not follow the numbers: index 12 gives
// switch 41, not 33.
constexpr int32_t kChildrenOf20[] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 41, 42, 43, 33, 34};

bool InRange(int32_t number) { return number >= 0 && number < kSwitchCount; }

// Switch 36 is bit 4 of the second word (36 / 32 = 1, 36 % 32 = 4). A number out of range reads as
// off and never indexes the words.
bool TestBit(const uint32_t words[2], int32_t number) {
  return InRange(number) && ((words[number / 32] >> (number % 32)) & 1u) != 0;
}

void SetBit(uint32_t words[2], int32_t number, bool on) {
  if (!InRange(number)) return;
  const uint32_t bit = 1u << (number % 32);
  words[number / 32] = on ? (words[number / 32] | bit) : (words[number / 32] & ~bit);
}

// The states of a switch and, depth first, of its children into the words.
void CollectStates(ISwitchOwner* owner, int32_t number, uint32_t words[2], int32_t depth = 0) {
  // Without an owner a switch counts as on, the same answer IsEnabled gives.
  SetBit(words, number, owner ? owner->TestSwitch(number) != 0 : true);
  // Bounds the recursion should the catalogue ever loop; the present tables go one level down from
  // 0 or 20.
  if (depth > kSwitchCount) return;
  for (int32_t child : SwitchChildren(number)) CollectStates(owner, child, words, depth + 1);
}

void ApplyStates(ISwitchOwner* owner, int32_t number, const uint32_t words[2], int32_t depth = 0) {
  if (owner) owner->SetSwitch(number, TestBit(words, number) ? 1 : 0);
  if (depth > kSwitchCount) return;
  for (int32_t child : SwitchChildren(number)) ApplyStates(owner, child, words, depth + 1);
}

// On false the words may be unset, so callers must leave before using them.
bool ReadBuffer(const CRefBuffer* buffer, uint32_t words[2]) {
  if (!buffer || buffer->GetLength() <= 0) return false;
  return ReadSwitchBlock(buffer->GetBytes(), static_cast<uint32_t>(buffer->GetLength()), words);
}

}  // namespace

std::span<const int32_t> SwitchChildren(int32_t number) {
  if (number == 0) return kChildrenOf0;
  if (number == 20) return kChildrenOf20;
  return {};
}

bool ReadSwitchBlock(const uint8_t* bytes, uint32_t size, uint32_t words[2], CXError* error) {
  if (!bytes || size == 0) return false;
  try {
    CSerialStream stream;
    stream.Write(bytes, size);
    stream.Rewind();
    CStateBlockReader block(stream, kSwitchBlockVersion, kSwitchBlockLastVersion);
    // Words the block does not supply stay -1, which is all 32 bits set, so their switches read as
    // on.
    int32_t read[2] = {-1, -1};
    stream.ReadIntPairBlock(read);
    block.End();
    // Only a complete read changes the switches.
    words[0] = static_cast<uint32_t>(read[0]);
    words[1] = static_cast<uint32_t>(read[1]);
    return true;
  } catch (const CXError& failure) {
    // Only module errors become a refusal; anything else, such as a failed allocation, passes on
    // to the caller.
    if (error) error->CopyFrom(failure);
    return false;
  }
}

void WriteSwitchBlock(const uint32_t words[2], CRefBuffer& out) {
  CSerialStream stream;
  CStateBlockWriter block(stream, kSwitchBlockVersion);
  const int32_t pair[2] = {static_cast<int32_t>(words[0]), static_cast<int32_t>(words[1])};
  stream.WriteIntPairBlock(pair);
  // The block is closed before its bytes are taken, because its size field counts what follows it.
  block.End();
  RequireRefOk(out.AssignBinary(stream.GetData(), static_cast<int32_t>(stream.GetLength())));
}

// --- CSwitchWords ---

int32_t CSwitchWords::TestSwitch(int32_t number) { return TestBit(m_anWords, number) ? 1 : 0; }
void CSwitchWords::SetSwitch(int32_t number, int32_t on) { SetBit(m_anWords, number, on != 0); }

// --- CVmObjectItem ---

int32_t CVmObjectItem::Release() {
  const int32_t left = --m_nRefs;
  if (left == 0) delete this;
  return left;
}

int32_t CVmObjectItem::IsEnabled() { return m_pOwner ? (m_pOwner->TestSwitch(m_nNumber) != 0 ? 1 : 0) : 1; }

void CVmObjectItem::SetEnabled(int32_t on) {
  if (m_pOwner) m_pOwner->SetSwitch(m_nNumber, on);
}

// Each call makes a new item over the same owner, and its first reference belongs to the caller.
IVmSwitchItem* CVmObjectItem::GetChild(int32_t index) {
  const std::span<const int32_t> children = SwitchChildren(m_nNumber);
  if (index < 0 || static_cast<size_t>(index) >= children.size()) return nullptr;
  return new CVmObjectItem(m_pOwner, children[static_cast<size_t>(index)]);
}

// --- CVmObjectList ---

namespace {

// The self-owned list: its own word pair is its owner.
class CSelfOwnedList final : public CVmObjectList {
 public:
  // The base is built before m_oWords, so it starts without an owner. Items copy the owner pointer
  // when they are added, so it must be set before the first AddSwitch.
  CSelfOwnedList() : CVmObjectList(nullptr) { SetOwner(&m_oWords); }

 private:
  ~CSelfOwnedList() override = default;
  CSwitchWords m_oWords;
};

}  // namespace

CVmObjectList* CVmObjectList::CreateSelfOwned() { return new CSelfOwnedList(); }

CVmObjectList::~CVmObjectList() {
  for (CVmObjectItem* item : m_items) item->Release();
}

void CVmObjectList::AddSwitch(int32_t number) {
  // Room is made before the item exists, so push_back cannot fail on growth and lose the new item.
  m_items.reserve(m_items.size() + 1);
  m_items.push_back(new CVmObjectItem(m_pOwner, number));
}

int32_t CVmObjectList::Release() {
  const int32_t left = --m_nRefs;
  // The destructor is virtual, so this also destroys the self-owned and typed forms in full.
  if (left == 0) delete this;
  return left;
}

IVmSwitchItem* CVmObjectList::GetItem(int32_t index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  CVmObjectItem* item = m_items[static_cast<size_t>(index)];
  item->AddRef();
  return item;
}

void CVmObjectList::Save(CRefBuffer* buffer) {
  if (!buffer) return;
  // Switches the list does not cover are saved as on, whatever the owner holds. A list with just
  // item 20 takes bits 20 to 34 and 41 to 43 from the owner and leaves the rest set.
  uint32_t words[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  for (CVmObjectItem* item : m_items) CollectStates(m_pOwner, item->GetNumber(), words);
  WriteSwitchBlock(words, *buffer);
}

void CVmObjectList::Load(const CRefBuffer* buffer) {
  uint32_t words[2];
  if (!ReadBuffer(buffer, words)) return;
  for (CVmObjectItem* item : m_items) ApplyStates(m_pOwner, item->GetNumber(), words);
}

IVmSwitchList* CVmObjectList::Clone() {
  CVmObjectList* copy = CreateSelfOwned();
  try {
    // Only the numbers are copied: states stay with the old owner, and children follow from the
    // catalogue.
    for (CVmObjectItem* item : m_items) copy->AddSwitch(item->GetNumber());
  } catch (...) {
    copy->Release();
    throw;
  }
  return copy;
}

// --- CVmObjectListSet ---

CVmObjectListSet::~CVmObjectListSet() {
  for (CVmTypedObjectList* list : m_lists) list->CVmObjectList::Release();
}

int32_t CVmObjectListSet::Release() {
  const int32_t left = --m_nRefs;
  if (left == 0) delete this;
  return left;
}

int32_t CVmObjectListSet::TestSwitch(int32_t number) { return TestBit(m_anWords, number) ? 1 : 0; }
void CVmObjectListSet::SetSwitch(int32_t number, int32_t on) { SetBit(m_anWords, number, on != 0); }

void CVmObjectListSet::Fill() {
  if (!m_lists.empty()) return;
  for (int32_t type : m_kinds) {
    CElement* control = nullptr;
    try {
      // The control is made only to be asked for its switches; an answer other than 1 counts as no
      // control.
      if (CreateControl(type, nullptr, false, control) != 1) control = nullptr;
    } catch (const CXError&) {
      control = nullptr;  // a kind this module does not make has no list
    }
    if (!control) continue;
    // A kind without the interface gives an empty span and so no list. The span may point into the
    // control, which is why the control is released only after the numbers are copied.
    const auto* kind = dynamic_cast<const IExtraSwitches*>(control);
    const std::span<const int32_t> switches = kind ? kind->GetExtraSwitches() : std::span<const int32_t>();
    if (!switches.empty()) {
      auto* list = new CVmTypedObjectList(this, type);
      try {
        for (int32_t number : switches) list->AddSwitch(number);
        m_lists.push_back(list);
      } catch (...) {
        // The list is not yet in m_lists when this runs, so the destructor will not release it
        // again.
        list->CVmObjectList::Release();
        control->Release();
        throw;
      }
    }
    control->Release();
  }
}

IVmSwitchList* CVmObjectListSet::GetList(int32_t index) {
  Fill();
  if (index < 0 || static_cast<size_t>(index) >= m_lists.size()) return nullptr;
  CVmTypedObjectList* list = m_lists[static_cast<size_t>(index)];
  list->CVmObjectList::AddRef();
  return static_cast<CVmObjectList*>(list);
}

IVmSwitchList* CVmObjectListSet::FindList(int32_t typeCode) {
  Fill();
  for (CVmTypedObjectList* list : m_lists) {
    if (list->GetTypeCode() == typeCode) {
      list->CVmObjectList::AddRef();
      return static_cast<CVmObjectList*>(list);
    }
  }
  return nullptr;
}

void CVmObjectListSet::Save(CRefBuffer* buffer) {
  if (buffer) WriteSwitchBlock(m_anWords, *buffer);
}

void CVmObjectListSet::Load(const CRefBuffer* buffer) {
  uint32_t words[2];
  if (!ReadBuffer(buffer, words)) return;
  // All 64 switches are replaced, whereas a list's Load changes just those it covers.
  m_anWords[0] = words[0];
  m_anWords[1] = words[1];
}

bool IsSwitchInEffect(CControl& control, int32_t number) {
  if (!InRange(number)) return false;
  uint32_t global[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  if (CPageEngine* engine = GetPageEngine()) {
    engine->GetSecondInterface()->LoadProjectValues();
    global[0] = static_cast<uint32_t>(engine->GetProjectValues()[0]);
    global[1] = static_cast<uint32_t>(engine->GetProjectValues()[1]);
  }
  // The one is 64 bits wide because the number can reach 63; shifting a 32-bit value that far is
  // undefined.
  const uint64_t bit = uint64_t{1} << number;
  return TestBit(global, number) && control.GetEffectiveStateBits(bit) != 0;
}

}  // namespace qz
