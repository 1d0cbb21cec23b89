#pragma once
// CEditTokenCollection: the token collection of a field in token input as the host's
// language sees it (property 135): an object value that counts, reads, adds and
// removes the field's tokens. It works on the field's own token list, so that what the
// program changes is what the browser is sent next, and keeps one reference on the
// field while the program holds it.
#include <cstdint>

#include "foundation/values/ValueHooks.h"

namespace qz {

class CEditControl;
class CValue;
class CXError;

class CEditTokenCollection final : public IValueObject {
 public:
  // One reference for the caller; the collection holds one on the field.
  explicit CEditTokenCollection(CEditControl& edit);
  CEditTokenCollection(const CEditTokenCollection&) = delete;
  CEditTokenCollection& operator=(const CEditTokenCollection&) = delete;

  void AddRef() override { ++m_nRefCount; }  // slot 0
  void Release() override;                   // slot 1
  // The tokens of the field.
  virtual int32_t GetCount();  // slot 2
  // The token's value as text into `out` (1), or 0 for an index outside 0..count-1.
  virtual int32_t GetItemText(int32_t index, CValue& out);  // slot 3
  // Appends a token of the value; answers its index, or -1 with 310238 in `error`
  // when its text is already there and duplicates are not allowed.
  virtual int32_t Add(const CValue& value, CXError* error);  // slot 4
  // Removes the token (1), or 0 for an index outside 0..count-1.
  virtual int32_t Remove(int32_t index);  // slot 5
  virtual void Clear();                   // slot 6

 private:
  ~CEditTokenCollection();

  CEditControl& m_edit;
  int32_t m_nRefCount = 1;
};

}  // namespace qz
