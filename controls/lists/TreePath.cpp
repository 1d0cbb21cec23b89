/*
 * Splits and removes the hidden values that tree paths carry between ESC "I" markers, and makes
 * paths readable for messages; the functions keep no state, and the views SplitHiddenValue returns
 * point into the caller's text.
 */
#include "controls/lists/TreePath.h"

namespace qz {

namespace {
constexpr std::u16string_view kMarker{kHiddenMarker, 2};
}  // namespace

bool SplitHiddenValue(std::u16string_view level, std::u16string_view& text, std::u16string_view& hidden) {
  const size_t open = level.find(kMarker);
  if (open == std::u16string_view::npos) {
    text = level;
    hidden = {};
    return false;
  }
  text = level.substr(0, open);
  const std::u16string_view after = level.substr(open + 2);
  // Without a closing marker, find gives npos and the value runs to the end of the level.
  hidden = after.substr(0, after.find(kMarker));
  return true;
}

std::u16string StripHiddenSegments(std::u16string_view text) {
  std::u16string out(text);
  for (;;) {
    const size_t open = out.find(kMarker);
    if (open == std::u16string::npos) return out;
    const size_t close = out.find(kMarker, open + 2);
    if (close == std::u16string::npos) return out;
    // The next search starts at the beginning again, so a marker formed by joining the remains is
    // found too.
    out.erase(open, close + 2 - open);
  }
}

std::u16string RemoveHiddenValues(std::u16string_view path) {
  std::u16string out;
  out.reserve(path.size());
  for (;;) {
    const size_t open = path.find(kMarker);
    if (open == std::u16string_view::npos) {
      out.append(path);
      return out;
    }
    out.append(path.substr(0, open));
    const size_t close = path.find(kMarker, open + 2);
    if (close == std::u16string_view::npos) return out;
    // Goes on behind the closing marker in the input, so joined pieces in `out` aren't searched
    // again.
    path = path.substr(close + 2);
  }
}

std::u16string PathForMessage(std::u16string_view path) {
  std::u16string out;
  out.reserve(path.size());
  for (char16_t c : path) {
    if (c == kPathSeparator) {
      out += u"+TAB+";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace qz
