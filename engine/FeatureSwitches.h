#pragma once
// The feature switches handed to the host: numbered on/off switches (0 to 63, two
// 32-bit words per owner) of the automatic features some kinds carry. The host walks
// them as counted objects: an item per switch, a list of items, and a set holding one
// typed list per kind that has switches plus a global word pair. Lists and the set save
// and reload their switches as a 28-byte block:
//   int32 15101, int32 24 (counts itself and the rest),
//   int32 15101, int32 16, int32 2 (count), the two switch words.
// Interfaces are declared in slot order; the first three operations of each answer 2,
// add a reference and release one.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qz {

class CControl;
class CRefBuffer;
class CXError;

inline constexpr int32_t kSwitchCount = 64;
inline constexpr int32_t kSwitchBlockVersion = 15101;
inline constexpr int32_t kSwitchBlockLastVersion = 15199;
inline constexpr uint32_t kSwitchBlockSize = 28;

// The entry of a project's settings that holds its global switches (a saved switch
// block), and the most bytes read from it.
inline constexpr int32_t kProjectSwitchesEntry = 30;
inline constexpr size_t kLargestSwitchBlock = 1 << 16;

// The children of a switch in the switch catalogue (empty for a number without
// children or outside 0 .. 63).
std::span<const int32_t> SwitchChildren(int32_t number);

// Whoever holds a word pair of switches (bit n of the pair is switch n).
class ISwitchOwner {
 public:
  virtual int32_t TestSwitch(int32_t number) = 0;             // 0
  virtual void SetSwitch(int32_t number, int32_t on) = 0;     // 1
  virtual uint32_t* GetSwitchWords() = 0;                     // 2

 protected:
  ~ISwitchOwner() = default;
};

// A word pair of its own, all switches on at first.
class CSwitchWords final : public ISwitchOwner {
 public:
  int32_t TestSwitch(int32_t number) override;
  void SetSwitch(int32_t number, int32_t on) override;
  uint32_t* GetSwitchWords() override { return m_anWords; }

 private:
  uint32_t m_anWords[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
};

// One switch (host interface).
class IVmSwitchItem {
 public:
  virtual int32_t QueryKind() = 0;                        // 0: 2
  virtual int32_t AddRef() = 0;                           // 1
  virtual int32_t Release() = 0;                          // 2
  virtual int32_t Reserved3() = 0;                        // 3: 0
  virtual int32_t Reserved4() = 0;                        // 4: 0
  virtual int32_t IsEnabled() = 0;                        // 5: 1 without owner
  virtual void SetEnabled(int32_t on) = 0;                // 6: nothing without owner
  virtual int32_t HasChildren() = 0;                      // 7
  virtual IVmSwitchItem* GetChild(int32_t index) = 0;     // 8: new item, or null
  virtual int32_t Reserved9() = 0;                        // 9: 0
  virtual void Reserved10() = 0;                          // 10
  virtual int32_t GetNumber() = 0;                        // 11
  virtual int32_t Reserved12() = 0;                       // 12: 0

 protected:
  ~IVmSwitchItem() = default;
};

class CVmObjectList;

// A list of switches (host interface).
class IVmSwitchList {
 public:
  virtual int32_t QueryKind() = 0;                        // 0: 2
  virtual int32_t AddRef() = 0;                           // 1
  virtual int32_t Release() = 0;                          // 2
  virtual IVmSwitchItem* GetItem(int32_t index) = 0;      // 3: with a reference, or null
  virtual CVmObjectList* GetObject() = 0;                 // 4
  virtual void Save(CRefBuffer* buffer) = 0;              // 5: the 28-byte block
  virtual void Load(const CRefBuffer* buffer) = 0;        // 6
  virtual IVmSwitchList* Clone() = 0;                     // 7: a self-owned list, all on

 protected:
  ~IVmSwitchList() = default;
};

// The typed list's second interface: the list's operations, then its kind.
class IVmTypedSwitchList {
 public:
  virtual int32_t QueryKind() = 0;                        // 0: 2
  virtual int32_t AddRef() = 0;                           // 1
  virtual int32_t Release() = 0;                          // 2
  virtual IVmSwitchItem* GetItem(int32_t index) = 0;      // 3
  virtual CVmObjectList* GetObject() = 0;                 // 4
  virtual void Save(CRefBuffer* buffer) = 0;              // 5
  virtual void Load(const CRefBuffer* buffer) = 0;        // 6
  virtual IVmSwitchList* Clone() = 0;                     // 7
  virtual int32_t QueryKind8() = 0;                       // 8: 2
  virtual int32_t GetTypeCode() = 0;                      // 9
  virtual ISwitchOwner* GetOwner() = 0;                   // 10

 protected:
  ~IVmTypedSwitchList() = default;
};

// The set (host interface).
class IVmSwitchSet {
 public:
  virtual int32_t QueryKind() = 0;                        // 0: 2
  virtual int32_t AddRef() = 0;                           // 1
  virtual int32_t Release() = 0;                          // 2
  virtual IVmSwitchList* GetList(int32_t index) = 0;      // 3
  virtual void Save(CRefBuffer* buffer) = 0;              // 4
  virtual void Load(const CRefBuffer* buffer) = 0;        // 5
  virtual IVmSwitchList* FindList(int32_t typeCode) = 0;  // 6

 protected:
  ~IVmSwitchSet() = default;
};

// Whether switch n is in effect for the control: on in the project's global words (the
// manager's, read from the current project when first needed; all on without a
// manager), in the page's words, in the words of every enclosing control and in the
// control's own. False for a number outside 0 .. 63.
bool IsSwitchInEffect(CControl& control, int32_t number);

// Reads a switch block: false (and `words` untouched) unless the whole block reads
// (versions 15101 to 15199, block ends checked; a missing second word reads -1). The
// reason of a refusal goes to `error` when one is given: 310014 or 310084 for a version
// out of range, 310011 for an overrun or a block that ends too soon.
[[nodiscard]] bool ReadSwitchBlock(const uint8_t* bytes, uint32_t size, uint32_t words[2], CXError* error = nullptr);
// Writes the block of a word pair.
void WriteSwitchBlock(const uint32_t words[2], CRefBuffer& out);

class CVmObjectItem final : public IVmSwitchItem {
 public:
  CVmObjectItem(ISwitchOwner* owner, int32_t number) : m_pOwner(owner), m_nNumber(number) {}
  CVmObjectItem(const CVmObjectItem&) = delete;
  CVmObjectItem& operator=(const CVmObjectItem&) = delete;

  int32_t QueryKind() override { return 2; }
  int32_t AddRef() override { return ++m_nRefs; }
  int32_t Release() override;
  int32_t Reserved3() override { return 0; }
  int32_t Reserved4() override { return 0; }
  int32_t IsEnabled() override;
  void SetEnabled(int32_t on) override;
  int32_t HasChildren() override { return SwitchChildren(m_nNumber).empty() ? 0 : 1; }
  IVmSwitchItem* GetChild(int32_t index) override;
  int32_t Reserved9() override { return 0; }
  void Reserved10() override {}
  int32_t GetNumber() override { return m_nNumber; }
  int32_t Reserved12() override { return 0; }

 private:
  ~CVmObjectItem() = default;
  std::atomic<int32_t> m_nRefs{1};
  ISwitchOwner* m_pOwner;
  int32_t m_nNumber;
};

// A list of items over one owner. The self-owned form holds its own word pair (all
// on) and is its own owner; the typed form records the kind it was built for.
class CVmObjectList : public IVmSwitchList {
 public:
  // A list over `owner` (borrowed: it outlives the list).
  explicit CVmObjectList(ISwitchOwner* owner) : m_pOwner(owner) {}
  CVmObjectList(const CVmObjectList&) = delete;
  CVmObjectList& operator=(const CVmObjectList&) = delete;
  // A self-owned list.
  static CVmObjectList* CreateSelfOwned();

  // Adds an item for the switch (over the list's owner).
  void AddSwitch(int32_t number);
  int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
  ISwitchOwner* Owner() const { return m_pOwner; }

  int32_t QueryKind() override { return 2; }
  int32_t AddRef() override { return ++m_nRefs; }
  int32_t Release() override;
  IVmSwitchItem* GetItem(int32_t index) override;
  CVmObjectList* GetObject() override { return this; }
  // The words: all on, then each item's (and each of its children's) state.
  void Save(CRefBuffer* buffer) override;
  // Each item and each of its children takes the state of its bit.
  void Load(const CRefBuffer* buffer) override;
  IVmSwitchList* Clone() override;

 protected:
  virtual ~CVmObjectList();
  void SetOwner(ISwitchOwner* owner) { m_pOwner = owner; }

 private:
  std::atomic<int32_t> m_nRefs{1};
  ISwitchOwner* m_pOwner;
  std::vector<CVmObjectItem*> m_items;
};

class CVmTypedObjectList final : public CVmObjectList, public IVmTypedSwitchList {
 public:
  CVmTypedObjectList(ISwitchOwner* owner, int32_t typeCode) : CVmObjectList(owner), m_nTypeCode(typeCode) {}

  // Both interfaces reach the same list.
  int32_t QueryKind() override { return 2; }
  int32_t AddRef() override { return CVmObjectList::AddRef(); }
  int32_t Release() override { return CVmObjectList::Release(); }
  IVmSwitchItem* GetItem(int32_t index) override { return CVmObjectList::GetItem(index); }
  CVmObjectList* GetObject() override { return this; }
  void Save(CRefBuffer* buffer) override { CVmObjectList::Save(buffer); }
  void Load(const CRefBuffer* buffer) override { CVmObjectList::Load(buffer); }
  IVmSwitchList* Clone() override { return CVmObjectList::Clone(); }
  int32_t QueryKind8() override { return 2; }
  int32_t GetTypeCode() override { return m_nTypeCode; }
  ISwitchOwner* GetOwner() override { return Owner(); }
  IVmTypedSwitchList* TypedInterface() { return this; }

 private:
  ~CVmTypedObjectList() override = default;
  int32_t m_nTypeCode;
};

// The set: one typed list per kind of `kinds` that has switches (made on first use, in
// the order given), and its own word pair of global switches. The kinds are the
// family whose lists the host walks (the edit control, the chart and the dashboard).
class CVmObjectListSet final : public IVmSwitchSet, private ISwitchOwner {
 public:
  explicit CVmObjectListSet(std::span<const int32_t> kinds = {}) : m_kinds(kinds.begin(), kinds.end()) {}
  CVmObjectListSet(const CVmObjectListSet&) = delete;
  CVmObjectListSet& operator=(const CVmObjectListSet&) = delete;

  int32_t QueryKind() override { return 2; }
  int32_t AddRef() override { return ++m_nRefs; }
  int32_t Release() override;
  IVmSwitchList* GetList(int32_t index) override;
  void Save(CRefBuffer* buffer) override;
  void Load(const CRefBuffer* buffer) override;
  IVmSwitchList* FindList(int32_t typeCode) override;

  ISwitchOwner& Switches() { return *this; }
  const uint32_t* Words() const { return m_anWords; }

 private:
  ~CVmObjectListSet();
  int32_t TestSwitch(int32_t number) override;
  void SetSwitch(int32_t number, int32_t on) override;
  uint32_t* GetSwitchWords() override { return m_anWords; }
  // Makes the typed lists when there are none yet.
  void Fill();

  std::atomic<int32_t> m_nRefs{1};
  uint32_t m_anWords[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  std::vector<int32_t> m_kinds;
  std::vector<CVmTypedObjectList*> m_lists;
};

}  // namespace qz
