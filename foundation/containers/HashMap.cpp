/*
 * Stores the entries in one node array and finds them through chains that start in a bucket array.
 * A new map has neither array: the first Insert finds the free list empty and calls Grow, which
 * allocates both, and later calls enlarge them. Because links are numbers and not pointers,
 * reallocation may move the arrays without breaking a chain. Growing and shrinking change the
 * modulus of the hash, so both finish with Rehash, which rebuilds the chains from the nodes whose
 * prev is not -1.
 */
#include "foundation/containers/HashMap.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/core/ContainerMemory.h"

namespace qz {

const uint32_t CHashMap::kPrimes[CHashMap::kPrimeCount] = {
    17u,        53u,        97u,        193u,       389u,        769u,        1543u,       3079u,
    6151u,      12289u,     24593u,     49157u,     98317u,      196613u,     393241u,     786433u,
    1572869u,   3145739u,   6291469u,   12582917u,  25165843u,   50331653u,   100663319u,  201326611u,
    402653189u, 805306457u, 1610612741u, 3221225473u, 4294967291u};

uint32_t HashTextDjb2(const char* key) {
  uint32_t h = 5381;
  for (const char* p = key; *p != 0; ++p) {
    // The sign extension matters for bytes above 127: byte 0xE9 adds -23, so a one-byte key hashes
    // to 5381 * 33 - 23 = 177550.
    h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  }
  return h;
}

bool NarrowTextEquals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Disposes no keys: at this point a virtual call would reach CHashMap's own DisposeKey, so an
// owning subclass must dispose them in its own destructor.
CHashMap::~CHashMap() { FreeArrays(); }

void CHashMap::FreeArrays() {
  std::free(nodes_);
  std::free(buckets_);
  nodes_ = nullptr;
  buckets_ = nullptr;
}

// Relies on prev alone to tell used nodes from free ones and overwrites the links of used nodes,
// so stale links are acceptable on entry. Nodes keep their numbers.
void CHashMap::Rehash() {
  for (uint32_t b = 0; b < bucketCount_; ++b) buckets_[b] = 0;
  for (int32_t n = 1; n <= nodeCapacity_; ++n) {
    Node& node = nodes_[n - 1];
    if (node.prev == -1) continue;
    int32_t& head = buckets_[HashTextDjb2(node.key) % bucketCount_];
    node.prev = 0;
    node.next = head;
    if (head != 0) nodes_[head - 1].prev = n;
    head = n;
  }
}

void** CHashMap::Find(const char* key) const {
  // Also keeps the modulo below from dividing by zero while the map has no buckets.
  if (count_ == 0) return nullptr;
  for (int32_t n = buckets_[HashTextDjb2(key) % bucketCount_]; n != 0; n = nodes_[n - 1].next) {
    if (NarrowTextEquals(nodes_[n - 1].key, key)) return &nodes_[n - 1].value;
  }
  return nullptr;
}

void CHashMap::Grow() {
  int index = sizeIndex_ + 1;
  if (index >= kPrimeCount) throw std::bad_alloc();
  uint32_t buckets = kPrimes[index];
  // The first growth gives 17 buckets and 8 nodes, the next 53 and 26.
  auto capacity = static_cast<int32_t>(buckets / 2);
  // Both arrays grow before the map counts either: when the second cannot, the map stays
  // as it was (a larger node array, of which it uses the part it had).
  nodes_ = static_cast<Node*>(detail::ReallocElements(nodes_, static_cast<size_t>(capacity), sizeof(Node)));
  buckets_ = static_cast<int32_t*>(detail::ReallocElements(buckets_, buckets, sizeof(int32_t)));
  for (int32_t n = nodeCapacity_ + 1; n <= capacity; ++n) {
    nodes_[n - 1] = Node{-1, n < capacity ? n + 1 : 0, nullptr, nullptr};
  }
  // Insert calls Grow when no free node is left, so the new nodes alone make up the free list.
  freeHead_ = nodeCapacity_ + 1;
  nodeCapacity_ = capacity;
  bucketCount_ = buckets;
  sizeIndex_ = index;
  Rehash();
}

void CHashMap::Insert(const char* key, void* value) {
  if (freeHead_ == 0) Grow();
  int32_t n = freeHead_;
  // Taken after Grow, which may have moved the node array.
  Node& node = nodes_[n - 1];
  freeHead_ = node.next;
  int32_t& head = buckets_[HashTextDjb2(key) % bucketCount_];
  node.prev = 0;
  node.next = head;
  node.key = key;
  node.value = value;
  if (head != 0) nodes_[head - 1].prev = n;
  head = n;
  ++count_;
}

int CHashMap::Remove(const char* key) {
  if (count_ == 0) return 0;
  int32_t& head = buckets_[HashTextDjb2(key) % bucketCount_];
  for (int32_t n = head; n != 0; n = nodes_[n - 1].next) {
    Node& node = nodes_[n - 1];
    if (!NarrowTextEquals(node.key, key)) continue;
    if (node.prev == 0) {
      head = node.next;
    } else {
      nodes_[node.prev - 1].next = node.next;
    }
    if (node.next != 0) nodes_[node.next - 1].prev = node.prev;
    // The node is cleared and the entry uncounted before the key is disposed, so no node refers to
    // a freed text.
    const char* oldKey = node.key;
    node = Node{-1, freeHead_, nullptr, nullptr};
    freeHead_ = n;
    --count_;
    DisposeKey(oldKey);
    // Shrinking moves nodes to other numbers, which would make a running iteration skip or repeat
    // entries.
    if (iterationDepth_ == 0) ShrinkIfSparse();
    return 1;
  }
  return 0;
}

void CHashMap::ShrinkIfSparse() {
  // At 97 buckets the limit is 53 / 4 = 13, so 12 entries trigger a shrink. The gap between this
  // limit and the node capacity keeps alternating inserts and removals from resizing each time.
  if (sizeIndex_ > 0 && static_cast<uint32_t>(count_) < kPrimes[sizeIndex_ - 1] / 4) Shrink();
}

// The entries must fit the smaller node array, which the test in ShrinkIfSparse ensures. From 97
// buckets, 12 entries lead to 53 buckets, while 5 entries, being below 17 / 2 = 8, lead on to 17.
void CHashMap::Shrink() {
  if (sizeIndex_ <= 0) return;
  int index = sizeIndex_ - 1;
  while (index > 0 && static_cast<uint32_t>(count_) < kPrimes[index - 1] / 2) --index;
  uint32_t buckets = kPrimes[index];
  auto capacity = static_cast<int32_t>(buckets / 2);
  // Compact: the highest used nodes move down into the lowest free slots.
  int32_t low = 0;
  int32_t high = nodeCapacity_ - 1;
  for (;;) {
    while (low < high && nodes_[low].prev != -1) ++low;
    while (high > low && nodes_[high].prev == -1) --high;
    if (low >= high) break;
    nodes_[low] = nodes_[high];
    // Marking the source free is enough; the links copied with the node are stale until Rehash
    // replaces them.
    nodes_[high].prev = -1;
  }
  // The used nodes now fill 1..count; the rest of the new size is free.
  for (int32_t n = count_ + 1; n <= capacity; ++n) {
    nodes_[n - 1] = Node{-1, n < capacity ? n + 1 : 0, nullptr, nullptr};
  }
  freeHead_ = count_ < capacity ? count_ + 1 : 0;
  nodes_ = static_cast<Node*>(detail::ReallocElements(nodes_, static_cast<size_t>(capacity), sizeof(Node)));
  nodeCapacity_ = capacity;
  buckets_ = static_cast<int32_t*>(detail::ReallocElements(buckets_, buckets, sizeof(int32_t)));
  bucketCount_ = buckets;
  sizeIndex_ = index;
  Rehash();
}

bool CHashMap::Next(int32_t& cursor, void** value, const char** key, int32_t* index) {
  // Counted even when the map is empty and the call answers false, which is why EndIteration is
  // needed in that case too.
  if (cursor == 0) ++iterationDepth_;
  while (cursor < nodeCapacity_) {
    int32_t i = cursor++;
    const Node& node = nodes_[i];
    if (node.prev == -1) continue;
    if (value != nullptr) *value = node.value;
    if (key != nullptr) *key = node.key;
    if (index != nullptr) *index = i;
    return true;
  }
  return false;
}

void CHashMap::EndIteration() {
  // The depth test makes an EndIteration that follows a Reset within the loop do nothing.
  if (iterationDepth_ > 0 && --iterationDepth_ == 0) ShrinkIfSparse();
}

bool CHashMap::FindKeyByValue(const void* value, const char** key, int32_t* index) {
  int32_t cursor = 0;
  void* v = nullptr;
  bool found = false;
  // Next writes key and index for every entry visited, so after a false answer they may hold those
  // of the last entry.
  while (Next(cursor, &v, key, index)) {
    if (v == value) {
      found = true;
      break;
    }
  }
  EndIteration();
  return found;
}

// Leaves the count, free list and chains as they were; the map must be reset or destroyed
// afterwards.
void CHashMap::DisposeAllKeys() {
  for (int32_t i = 0; i < nodeCapacity_; ++i) {
    if (nodes_[i].prev != -1) {
      DisposeKey(nodes_[i].key);
      nodes_[i].prev = -1;
    }
  }
}

void CHashMap::Reset(bool freeArrays) {
  (void)freeArrays;
  DisposeAllKeys();
  FreeArrays();
  // Index -1 makes the next Insert start again at the smallest size.
  sizeIndex_ = -1;
  nodeCapacity_ = 0;
  freeHead_ = 0;
  bucketCount_ = 0;
  count_ = 0;
  iterationDepth_ = 0;
}

void CKeyOwningHashMap::DisposeKey(const char* key) { std::free(const_cast<char*>(key)); }

}  // namespace qz
