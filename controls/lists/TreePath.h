#pragma once
// Node paths of the trees (the tree view and the tree-view table): the texts of a
// node's ancestors below the root and its own, from the top down, joined by TAB. A
// level may carry a node's hidden value as text ESC "I" value ESC "I".
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

inline constexpr char16_t kPathSeparator = u'\t';
inline constexpr char16_t kHiddenMarker[] = u"\x1bI";

// The first level of `rest` (up to its first TAB); `rest` becomes what follows the
// TAB, and `more` says whether there was one.
inline std::u16string_view TakePathLevel(std::u16string_view& rest, bool& more) {
  const size_t tab = rest.find(kPathSeparator);
  const std::u16string_view level = rest.substr(0, tab);
  more = tab != std::u16string_view::npos;
  rest = more ? rest.substr(tab + 1) : std::u16string_view{};
  return level;
}

// Splits a level at its first ESC "I": the text before it, and the hidden value up to
// the next ESC "I" (or the end). Answers whether the level carries a hidden value.
bool SplitHiddenValue(std::u16string_view level, std::u16string_view& text, std::u16string_view& hidden);

// The text without its hidden segments: every ESC "I" ... ESC "I" removed, first one
// first; an unpaired marker stays.
std::u16string StripHiddenSegments(std::u16string_view text);

// The path without hidden values: every segment removed, and a segment that reaches
// the end cut from its first marker on (the selected path's plain form).
std::u16string RemoveHiddenValues(std::u16string_view path);

// A path as error messages show it: every TAB as "+TAB+".
std::u16string PathForMessage(std::u16string_view path);

}  // namespace qz
