/*
 * Fills and copies records of texts, text pairs, a number and a reference-counted object.
 * Whichever way a record is filled, its object pointer changes only in SetObject, which keeps the
 * reference counts balanced, also on destruction.
 */
#include "foundation/strings/UrlParts.h"

#include <new>

#include "foundation/core/QZUnknown.h"

namespace qz {

void CTextPair::Set(const CRefString& a, const CRefString& b) {
  m_first = a;
  m_second = b;
}

void CTextPair::SetFromUtf8AndJoin(const char* utf8, const CRefString& other) {
  m_first = RefStringFromUtf8(utf8 ? utf8 : "");
  if (JoinWithDot(m_second, m_first, other) == 100) throw std::bad_alloc();
}

CUrlParts::~CUrlParts() { SetObject(nullptr); }

void CUrlParts::SetObject(CQZUnknown* object) {
  if (object == m_pObject) return;
  // The new reference is taken before the old one is released, in case the previous object held
  // the last reference to the new one.
  if (object != nullptr) object->AddRef();
  CQZUnknown* previous = m_pObject;
  m_pObject = object;
  if (previous != nullptr) previous->Release();
}

void CUrlParts::CopyFromAccessors(const CUrlParts& other) {
  if (&other == this) return;
  // Reads through the virtual accessors, so a derived record can supply its own values; Assign
  // reads the fields directly.
  m_text = *other.GetText();
  m_first.Set(*other.GetFirstPairA(), *other.GetFirstPairB());
  m_second.Set(*other.GetSecondPairA(), *other.GetSecondPairB());
  m_nNumber = other.GetNumber();
  SetObject(other.GetObject());
}

void CUrlParts::Assign(const CUrlParts& other) {
  if (&other == this) return;
  m_text = other.m_text;
  m_first = other.m_first;
  m_second = other.m_second;
  m_nNumber = other.m_nNumber;
  SetObject(other.m_pObject);
}

void CUrlParts::SetFromName(const CRefString& name) {
  m_text = name;
  const char16_t* text = name.GetText();
  int32_t dot = -1;
  for (int32_t i = 0; i < name.GetLength(); ++i)
    if (text[i] == u'.') dot = i;
  // "a.b.c" gives "c"; a name ending in a dot gives an empty part, since Mid then starts at the
  // length.
  const CRefString last = dot >= 0 ? name.Mid(dot + 1, -1) : name;
  m_first.Set(last, name);
  m_second.Set(last, name);
  m_nNumber = 0;
  SetObject(nullptr);
}

void CUrlParts::Fill(void* argument, IUrlPartsProvider& provider) {
  // Starts null, so a provider that sets no object detaches the previous one.
  CQZUnknown* object = nullptr;
  m_nNumber = provider.FillUrlParts(argument, m_first, m_second, object);
  SetObject(object);
}

}  // namespace qz
