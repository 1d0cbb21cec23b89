/*
 * Spreads entries over a fixed number of cursor lists, chosen by the owner's Hash modulo the
 * bucket count. The number of buckets does not grow with the entries, so chains lengthen as the
 * table fills. After FreeBuckets the table is usable again: Find answers 0 and Insert allocates
 * the buckets anew.
 */
#include "foundation/containers/HashTable.h"

#include <cstdlib>
#include <new>

#include "foundation/text/CaseTables1252.h"
#include "foundation/core/ContainerMemory.h"

namespace qz {

uint32_t HashTextSum(const char16_t* text) {
  uint32_t sum = 0;
  // The order of the characters does not count: "ab" and "ba" both give 97 + 98 = 195 and share a
  // bucket.
  for (const char16_t* p = text; *p != 0; ++p) sum += *p;
  return sum;
}

uint32_t HashTextSumUpper(const char16_t* text) {
  uint32_t sum = 0;
  for (const char16_t* p = text; *p != 0; ++p) sum += UpperCaseWide(*p);
  return sum;
}

CHashTable::CHashTable(uint32_t bucketCount) : bucketCount_(bucketCount == 0 ? 1 : bucketCount) {
  AllocateBuckets();
}

void CHashTable::AllocateBuckets() {
  buckets_ = static_cast<CCursorList*>(
      detail::ReallocElements(nullptr, bucketCount_, sizeof(CCursorList)));
  for (uint32_t b = 0; b < bucketCount_; ++b) {
    // The lists are constructed in place in the raw block, so FreeBuckets must call each
    // destructor itself before freeing it.
    new (&buckets_[b]) CCursorList(static_cast<int32_t>(sizeof(Entry)));
  }
}

CHashTable::~CHashTable() { FreeBuckets(); }

void CHashTable::Insert(const void* key, void* value) {
  if (buckets_ == nullptr) AllocateBuckets();
  Entry entry{key, value};
  BucketOf(key).Insert(&entry, true);
  ++count_;
}

int CHashTable::Find(const void* key, void** value) {
  if (buckets_ == nullptr) return 0;
  CCursorList& bucket = BucketOf(key);
  // The search moves the bucket's own cursor, and with it the place where the next Insert into
  // this bucket goes.
  for (void* p = bucket.MoveFirst(); p != nullptr; p = bucket.MoveNext()) {
    auto* entry = static_cast<Entry*>(p);
    if (KeyEquals(entry->key, key)) {
      if (value != nullptr) *value = entry->value;
      return 1;
    }
  }
  return 0;
}

void CHashTable::Clear() {
  if (count_ == 0 || buckets_ == nullptr) return;
  for (uint32_t b = 0; b < bucketCount_; ++b) {
    if (buckets_[b].Count() != 0) buckets_[b].RemoveAll();
  }
  count_ = 0;
}

void CHashTable::FreeBuckets() {
  if (buckets_ == nullptr) return;
  for (uint32_t b = 0; b < bucketCount_; ++b) buckets_[b].~CCursorList();
  std::free(buckets_);
  buckets_ = nullptr;
  count_ = 0;
}

}  // namespace qz
