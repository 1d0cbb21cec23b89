#include "controls/framework/element/PageAliases.h"

#include <algorithm>

#include "controls/framework/element/ContainerElement.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"
#include "platform/CodePage1252.h"

namespace qz {
namespace {

// The alias mapping of names: flags 3 of the locale mapping.
constexpr uint32_t kAliasMappingFlags = 3;
constexpr uint32_t kDjb2Seed = 5381;

// "PREFIX_n" with n a decimal number from 1: the prefix and n; false otherwise.
bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool SplitNumberedAlias(const std::string& alias, std::string& prefix, int32_t& number) {
  const size_t underscore = alias.rfind('_');
  if (underscore == std::string::npos || underscore + 1 >= alias.size()) return false;
  int64_t value = 0;
  for (size_t i = underscore + 1; i < alias.size(); ++i) {
    if (alias[i] < '0' || alias[i] > '9') return false;
    value = value * 10 + (alias[i] - '0');
    if (value > INT32_MAX) return false;
  }
  if (value < 1 || alias[underscore + 1] == '0') return false;
  prefix.assign(alias, 0, underscore);
  number = static_cast<int32_t>(value);
  return true;
}

}  // namespace

CPageAliasIndex::~CPageAliasIndex() {
  ForEachElement([](CContainerElement* element, const CPageAliasIndex* index) { element->ForgetAliasIndex(index); });
}

void CPageAliasIndex::ForEachElement(void (*fn)(CContainerElement*, const CPageAliasIndex*)) const {
  auto visit = [&](const CEntry& entry) {
    if (entry.pFirst) fn(entry.pFirst, this);
    for (CContainerElement* element : entry.tabMore) fn(element, this);
  };
  visit(m_oPlaceholders);
  for (const auto& [alias, entry] : m_mapAliases) visit(entry);
}

const CPageAliasIndex::CEntry* CPageAliasIndex::FindEntry(const char* alias) const {
  if (!alias || !*alias) return nullptr;
  if (alias[0] == '*' && alias[1] == 0) return &m_oPlaceholders;
  auto found = m_mapAliases.find(alias);
  return found == m_mapAliases.end() ? nullptr : &found->second;
}

void CPageAliasIndex::Add(CContainerElement* element, const char* alias) {
  if (!element || !alias || !*alias) return;
  CEntry& entry = alias[0] == '*' && alias[1] == 0 ? m_oPlaceholders : m_mapAliases[alias];
  if (!entry.pFirst) {
    entry.pFirst = element;
  } else {
    entry.tabMore.push_back(element);
  }
  ++m_nEntries;
}

void CPageAliasIndex::Remove(CContainerElement* element, const char* alias) {
  if (!element || !alias || !*alias) return;
  const bool placeholder = alias[0] == '*' && alias[1] == 0;
  auto found = placeholder ? m_mapAliases.end() : m_mapAliases.find(alias);
  if (!placeholder && found == m_mapAliases.end()) return;
  CEntry& entry = placeholder ? m_oPlaceholders : found->second;
  if (entry.pFirst == element) {
    entry.pFirst = nullptr;
    if (!entry.tabMore.empty()) {
      entry.pFirst = entry.tabMore.back();
      entry.tabMore.pop_back();
    }
  } else {
    auto more = std::find(entry.tabMore.begin(), entry.tabMore.end(), element);
    if (more == entry.tabMore.end()) return;
    entry.tabMore.erase(more);
  }
  --m_nEntries;
  if (placeholder || !entry.IsEmpty()) return;
  // A numbered alias that leaves may be the smallest free number of its prefix.
  std::string prefix;
  int32_t number = 0;
  if (SplitNumberedAlias(found->first, prefix, number)) {
    auto hint = m_mapNumberHints.find(prefix);
    if (hint != m_mapNumberHints.end() && number < hint->second) hint->second = number;
  }
  m_mapAliases.erase(found);
}

int32_t CPageAliasIndex::GetNumberHint(const std::string& prefix) const {
  auto found = m_mapNumberHints.find(prefix);
  return found == m_mapNumberHints.end() ? 1 : found->second;
}

void CPageAliasIndex::SetNumberHint(const std::string& prefix, int32_t number) { m_mapNumberHints[prefix] = number; }

std::string CleanAliasFromName(const char16_t* name) {
  std::string alias;
  if (!name || !*name) return alias;
  CRefString mapped(name);
  MapTextInPlace(mapped, kAliasMappingFlags);
  std::string narrow;
  narrow.reserve(static_cast<size_t>(mapped.GetLength()));
  for (const char16_t* c = mapped.GetText(); *c; ++c) {
    unsigned char byte = 0;
    if (!platform::Utf16ToCp1252Byte(*c, &byte)) return alias;  // outside code page 1252
    narrow.push_back(static_cast<char>(byte));
  }
  bool started = false;
  for (char c : narrow) {
    const auto u = static_cast<unsigned char>(c);
    if (!started) {
      if (!IsAsciiLetter(u)) continue;
      started = true;
    }
    if (IsAsciiLetter(u) || IsAsciiDigit(u) || c == '_') {
      alias.push_back(c);
    } else if (IsAsciiSpace(u)) {
      alias.push_back('_');
    }
  }
  return alias;
}

int32_t HashAliasName(const char16_t* name) {
  uint32_t hash = kDjb2Seed;
  for (const char16_t* c = name; c && *c; ++c) hash = hash * 33 + *c;
  return static_cast<int32_t>(hash);
}

}  // namespace qz
