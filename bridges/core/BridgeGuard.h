#pragma once
// The one guard of every export of the language bridges: nothing thrown inside a
// bridge reaches the calling program. A failure answers the export's fallback (its
// neutral answer: 0, null) or, for an export that answers nothing, nothing:
//
//   return Guarded(0, [&] { return Core().SendCommand("%s", text); });
//   Guarded([&] { Core().TerminateBridge(); });
#include <utility>

namespace qz::bridge {

template <typename R, typename Body>
R Guarded(R fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return fallback;
  }
}

template <typename Body>
void Guarded(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace qz::bridge
