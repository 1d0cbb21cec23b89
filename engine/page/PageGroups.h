#pragma once
// The page's groups of controls: the CR LF list of group names the page saves, the
// group objects it hands out, and the walk over a group's members (the elements of
// the page whose group name matches). The page owns it and forwards its group
// operations to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qz {

class CControlGroup;
class CElement;
class CElementList;

class CPageGroups {
 public:
  // `page` owns the group objects; `elements` is the page's element list.
  CPageGroups(CElement& page, const CElementList& elements) : m_page(page), m_elements(elements) {}
  CPageGroups(const CPageGroups&) = delete;
  CPageGroups& operator=(const CPageGroups&) = delete;
  ~CPageGroups() { ReleaseObjects(); }

  // --- the names (compared loosely; a name loses any CR LF pair) ---
  bool Has(const char16_t* name) const;
  void Add(const char16_t* name);
  void Remove(const char16_t* name);
  void Rename(const char16_t* oldName, const char16_t* newName);
  // The i-th name, valid until the next call; null outside the list.
  const char16_t* GetName(int32_t i);
  const std::u16string& Names() const { return m_sNames; }
  // The saved list itself, for the page's state reader and writer.
  std::u16string& SavedNames() { return m_sNames; }
  // Characters the names hold (the page's memory report).
  size_t TextLength() const { return m_sNames.size() + m_sNameBuffer.size(); }

  // --- members and group objects ---
  void CollectMembers(const char16_t* name, std::vector<CElement*>& members) const;
  // The group object of a listed name, made on first need and kept by the page so that
  // an answer without a reference stays valid as long as the page; null for a name
  // that is not listed.
  CControlGroup* GetObject(const char16_t* name);
  // Lets the group objects go (their owner forgotten first).
  void ReleaseObjects();

 private:
  CElement& m_page;
  const CElementList& m_elements;
  std::u16string m_sNames;
  std::u16string m_sNameBuffer;
  std::vector<CControlGroup*> m_aObjects;  // counted
};

}  // namespace qz
