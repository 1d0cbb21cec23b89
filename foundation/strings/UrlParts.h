#pragma once
// CUrlParts: a text, two text pairs, a number and an attached reference-counted
// object, read through seven accessors so that records of other kinds can be
// copied from.
#include <cstdint>

#include "foundation/strings/RefString.h"

namespace qz {

class CQZUnknown;
class CTextPair;

class CTextPair {
 public:
  CTextPair() = default;
  CTextPair(const CTextPair&) = default;
  CTextPair& operator=(const CTextPair&) = default;
  virtual ~CTextPair() = default;

  // Slot 0: both texts.
  virtual void Set(const CRefString& a, const CRefString& b);
  // Slot 1: the first text from zero-terminated UTF-8 bytes; the second = the
  // first, then "." and other when both are non-empty.
  virtual void SetFromUtf8AndJoin(const char* utf8, const CRefString& other);

  CRefString m_first;
  CRefString m_second;
};

class CUrlParts;

// Fills both pairs and the object of a CUrlParts from an argument; its answer
// becomes the number. The object stays the provider's (the record takes a
// reference of its own).
class IUrlPartsProvider {
 public:
  virtual int32_t FillUrlParts(void* argument, CTextPair& first, CTextPair& second, CQZUnknown*& object) = 0;

 protected:
  ~IUrlPartsProvider() = default;
};

class CUrlParts {
 public:
  CUrlParts() = default;
  CUrlParts(const CUrlParts&) = delete;
  CUrlParts& operator=(const CUrlParts&) = delete;
  virtual ~CUrlParts();

  // Accessors, in slot order.
  virtual const CRefString* GetText() const { return &m_text; }                   // slot 0
  virtual const CRefString* GetFirstPairA() const { return &m_first.m_first; }    // slot 1
  virtual const CRefString* GetFirstPairB() const { return &m_first.m_second; }   // slot 2
  virtual const CRefString* GetSecondPairA() const { return &m_second.m_first; }  // slot 3
  virtual const CRefString* GetSecondPairB() const { return &m_second.m_second; } // slot 4
  virtual int32_t GetNumber() const { return m_nNumber; }                          // slot 5
  virtual CQZUnknown* GetObject() const { return m_pObject; }                      // slot 6

  // A copy made through the other's accessors (the object gets a reference).
  void CopyFromAccessors(const CUrlParts& other);
  // Copies the fields directly (the texts are shared).
  void Assign(const CUrlParts& other);
  void AssignFromAccessors(const CUrlParts& other) { CopyFromAccessors(other); }
  // The text becomes the name; both pairs (part after the last "." or the whole
  // name; the whole name); number 0; no object.
  void SetFromName(const CRefString& name);
  // The provider fills both pairs and the object; its answer is the number.
  void Fill(void* argument, IUrlPartsProvider& provider);

  // Takes a reference on the object and releases the previous one.
  void SetObject(CQZUnknown* object);
  CTextPair& FirstPair() { return m_first; }
  CTextPair& SecondPair() { return m_second; }
  void SetText(const CRefString& text) { m_text = text; }
  void SetNumber(int32_t number) { m_nNumber = number; }

 private:
  CRefString m_text;
  CTextPair m_first;
  CTextPair m_second;
  int32_t m_nNumber = 0;
  CQZUnknown* m_pObject = nullptr;
};

}  // namespace qz
