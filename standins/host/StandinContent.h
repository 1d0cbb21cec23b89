#pragma once
// Memory content of the stand-in host: language variables (arrays, lists, associative
// arrays) as the row sources reach them through the execution context. A content is
// a series of elements, each a set of named texts; it offers the enumeration a test
// chooses (E1 to E5, or none), with the version and key flags the test gives, and can
// leave a slot without element. The execution context finds contents by name and
// records the names it is asked for.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controls/lists/RowSourceHost.h"

namespace qz::standin {

class CStandinContent;

class CStandinElement final : public IHostContentElement {
 public:
  CStandinElement() = default;
  void AddRef() override { ++m_references; }
  void Release() override {
    if (--m_references == 0) delete this;
  }
  int32_t References() const { return m_references; }
  std::map<std::u16string, std::u16string>& Values() { return m_values; }
  // A member that is itself a content (an array inside a structure); the element
  // keeps one reference on it.
  void SetMember(const std::u16string& name, CStandinContent* content);
  CStandinContent* Member(const std::u16string& name) const;

 private:
  ~CStandinElement();
  int32_t m_references = 1;
  std::map<std::u16string, std::u16string> m_values;
  std::map<std::u16string, CStandinContent*> m_members;
};

class CStandinContent final : public IHostContent {
 public:
  // Which enumeration the content offers: 1 to 5, or 0 for none.
  explicit CStandinContent(int32_t enumeration = 1) : m_nEnumeration(enumeration) {}

  // Test set-up.
  // Appends an element with the values; a null map leaves the slot without element.
  void Add(const std::map<std::u16string, std::u16string>* values);
  void SetVersion(int32_t version) { m_nVersion = version; }
  void SetKeyFlags(int32_t hasKeys, int32_t keyed) {
    m_bHasKeys = hasKeys;
    m_bKeyed = keyed;
  }
  void SetCountKnown(bool known) { m_bCountKnown = known; }
  // AppendElement fails from now on.
  void RefuseAppend() { m_bRefuseAppend = true; }
  CStandinElement* At(size_t i) const { return i < m_elements.size() ? m_elements[i] : nullptr; }
  size_t Size() const { return m_elements.size(); }
  int32_t References() const { return m_references; }
  // Enumeration interfaces handed out and not released yet.
  int32_t OpenEnumerations() const { return m_nOpen; }

  // IHostContent
  void AddRef() override { ++m_references; }
  void Release() override;
  IContentEnumeration1* GetEnumeration1() override;
  IContentEnumeration2* GetEnumeration2() override;
  IContentEnumeration3* GetEnumeration3() override;
  IContentEnumeration4* GetEnumeration4() override;
  IContentEnumeration5* GetEnumeration5() override;
  int64_t GetElementCount() override { return m_bCountKnown ? static_cast<int64_t>(m_elements.size()) : -1; }
  IHostContentElement* AppendElement(CXError* error) override;

  // Shared by the enumerations.
  int32_t Fetch(int64_t index, IHostContentElement** out);
  void EnumerationClosed() { --m_nOpen; }
  int32_t Version() const { return m_nVersion; }
  int32_t HasKeys() const { return m_bHasKeys; }
  int32_t IsKeyed() const { return m_bKeyed; }

 private:
  ~CStandinContent();
  int32_t m_nEnumeration;
  int32_t m_nVersion = 4;
  int32_t m_bHasKeys = 1;
  int32_t m_bKeyed = 1;
  bool m_bCountKnown = true;
  bool m_bRefuseAppend = false;
  int32_t m_references = 1;
  int32_t m_nOpen = 0;
  std::vector<CStandinElement*> m_elements;  // null: a slot without element
};

// The execution context that resolves variable names.
class CStandinContentContext final : public IHostContentContext {
 public:
  CStandinContentContext() = default;
  ~CStandinContentContext();
  CStandinContentContext(const CStandinContentContext&) = delete;
  CStandinContentContext& operator=(const CStandinContentContext&) = delete;

  // Keeps one reference on the content under the name.
  void Define(const std::u16string& name, CStandinContent* content);
  void SetNarrowTexts(bool narrow) { m_bNarrow = narrow; }
  const std::vector<std::u16string>& Lookups() const { return m_lookups; }

  // A name is a defined content, or a member path from one: "NAME[i].MEMBER" (i
  // counts from 1), as deep as the members go.
  IHostContent* FindContent(const char16_t* name, CXError* error) override;
  int32_t UsesNarrowTexts() override { return m_bNarrow ? 1 : 0; }
  // Any item of a known content: an element without the item reads nothing.
  IHostItemBinder* BindItem(const char16_t* content, const char16_t* item, CXError* error) override;
  // The same for a resolved content; an empty item name is refused.
  IHostItemBinder* BindContentItem(IHostContent* content, const char16_t* item, IElementObject* owner,
                                   CXError* error) override;
  // Binders handed out and not released yet.
  int32_t OpenBinders() const { return m_nBinders; }
  void BinderClosed() { --m_nBinders; }

 private:
  CStandinContent* Resolve(const std::u16string& path) const;
  std::map<std::u16string, CStandinContent*> m_contents;
  std::vector<std::u16string> m_lookups;
  bool m_bNarrow = false;
  int32_t m_nBinders = 0;
};

}  // namespace qz::standin
