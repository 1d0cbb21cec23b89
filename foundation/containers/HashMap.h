#pragma once
// CHashMap: chained map from zero-terminated 8-bit text keys to pointer values.
// Bucket counts are primes; the node capacity is half the bucket count, so the
// load never exceeds one half. Nodes are numbered from 1 and linked by number;
// removals during an iteration only free nodes, compaction waits until the last
// iteration ends.
#include <cstdint>

namespace qz {

// djb2 over the bytes of a zero-terminated key, bytes taken as signed 8-bit
// values, 32-bit arithmetic.
uint32_t HashTextDjb2(const char* key);
// Byte equality up to the terminating zero.
bool NarrowTextEquals(const char* a, const char* b);

class CHashMap {
 public:
  // Bucket counts by size index.
  static constexpr int kPrimeCount = 29;
  static const uint32_t kPrimes[kPrimeCount];

  CHashMap() = default;
  CHashMap(const CHashMap&) = delete;
  CHashMap& operator=(const CHashMap&) = delete;
  virtual ~CHashMap();
  // Clears every bucket, then links the used nodes in ascending node order, each
  // at the front of its bucket chain.
  virtual void Rehash();

  // Address of the key's value, or null.
  void** Find(const char* key) const;
  // Adds an entry; no duplicate check (callers look up first). The key must stay
  // valid while it is in the map.
  void Insert(const char* key, void* value);
  // Answers 1 when an entry was removed, else 0.
  int Remove(const char* key);
  // Iterates until an entry holds the value; answers its key and node index.
  bool FindKeyByValue(const void* value, const char** key, int32_t* index);
  // Iteration: start with cursor 0 (the first step counts an iteration in
  // progress); each step answers the next entry's value, key and node index
  // (0-based), false at the end. Every iteration is closed with EndIteration,
  // also after Next answered false.
  bool Next(int32_t& cursor, void** value, const char** key, int32_t* index);
  // Ends an iteration; the last one to end shrinks the map when it is sparse.
  void EndIteration();
  // Empties the map and frees its arrays (size index -1, every counter 0). The
  // flag is kept for callers; the arrays are private, so they are always freed.
  void Reset(bool freeArrays = true);
  // Next size up: more buckets, the new nodes chained as the free list.
  void Grow();
  // Lowers the size while the entries allow, compacting the nodes.
  void Shrink();

  int32_t Count() const { return count_; }
  uint32_t BucketCount() const { return bucketCount_; }
  int32_t NodeCapacity() const { return nodeCapacity_; }
  int SizeIndex() const { return sizeIndex_; }
  int32_t IterationDepth() const { return iterationDepth_; }

 protected:
  // Called for the key of every entry that leaves the map (removal, reset,
  // destruction of a key-owning map).
  virtual void DisposeKey(const char* key) { (void)key; }
  // Disposes every key still in the map.
  void DisposeAllKeys();

 private:
  struct Node {
    int32_t prev;  // 0: first of its chain; -1: free
    int32_t next;  // 1-based, 0 = none (free nodes: next free)
    const char* key;
    void* value;
  };
  void FreeArrays();
  void ShrinkIfSparse();

  Node* nodes_ = nullptr;
  int32_t* buckets_ = nullptr;
  int32_t nodeCapacity_ = 0;
  int32_t freeHead_ = 0;
  uint32_t bucketCount_ = 0;
  int32_t count_ = 0;
  int32_t iterationDepth_ = 0;
  int sizeIndex_ = -1;
};

// A map that owns its keys: malloc'd texts handed over at Insert and freed when
// their entry leaves the map.
class CKeyOwningHashMap : public CHashMap {
 public:
  ~CKeyOwningHashMap() override { DisposeAllKeys(); }

 protected:
  void DisposeKey(const char* key) override;
};

}  // namespace qz
