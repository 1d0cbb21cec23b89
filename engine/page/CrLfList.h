#pragma once
// The page's CR LF-separated lists (its group names, its rights pages).
#include <string>
#include <vector>

namespace qz {

// The entries of the list in order; an empty entry between two separators is kept
// only when asked (a text after the last separator is kept when it is not empty).
inline std::vector<std::u16string> SplitCrLfList(const std::u16string& list, bool keepEmpty = false) {
  std::vector<std::u16string> entries;
  size_t from = 0;
  for (size_t at = list.find(u"\r\n"); at != std::u16string::npos; at = list.find(u"\r\n", from)) {
    if (keepEmpty || at > from) entries.push_back(list.substr(from, at - from));
    from = at + 2;
  }
  if (from < list.size()) entries.push_back(list.substr(from));
  return entries;
}

}  // namespace qz
