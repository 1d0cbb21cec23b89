#pragma once
// CHashTable: buckets of cursor lists holding {key, value} pointer pairs. The
// owner supplies the hash of a key and the equality of a stored key with a key.
#include <cstdint>

#include "foundation/containers/CursorList.h"

namespace qz {

// Hashes in use for UTF-16 text keys: the sum of the code units, and the sum of
// their upper-case forms for case-insensitive keys.
uint32_t HashTextSum(const char16_t* text);
uint32_t HashTextSumUpper(const char16_t* text);

class CHashTable {
 public:
  // Allocates the buckets (at least one).
  explicit CHashTable(uint32_t bucketCount);
  CHashTable(const CHashTable&) = delete;
  CHashTable& operator=(const CHashTable&) = delete;

  // Owner operations, in slot order after the destructor.
  virtual ~CHashTable();
  virtual uint32_t Hash(const void* key) const = 0;
  virtual bool KeyEquals(const void* storedKey, const void* key) const = 0;

  // Adds {key, value} before the bucket's cursor; no duplicate check.
  void Insert(const void* key, void* value);
  // Answers 1 and the value of the first entry whose key equals the key, else 0.
  int Find(const void* key, void** value);
  // Frees every entry; the buckets stay.
  void Clear();
  // Frees the entries and the bucket array (a later Insert makes a new one).
  void FreeBuckets();

  uint32_t BucketCount() const { return bucketCount_; }
  int32_t Count() const { return count_; }

 private:
  struct Entry {
    const void* key;
    void* value;
  };
  void AllocateBuckets();
  CCursorList& BucketOf(const void* key) { return buckets_[Hash(key) % bucketCount_]; }

  uint32_t bucketCount_;
  CCursorList* buckets_ = nullptr;
  int32_t count_ = 0;
};

}  // namespace qz
