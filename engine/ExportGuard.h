#pragma once
// The one guard of every host-callable entry: nothing thrown inside the module
// crosses into the host. Whatever escapes (a module error, a property the element does
// not implement, bad allocation, anything else) becomes the entry's failure answer.
#include <utility>

namespace qz {

template <typename Result, typename Body>
Result GuardedEntry(Result onFailure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return onFailure;
  }
}

template <typename Body>
void GuardedEntry(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace qz
