#pragma once
// The one guard of every entry a foreign program or the virtual machine can reach in
// qz240le (the exports, the command interpreter's worker and callbacks): nothing thrown
// inside crosses it. A failure answers the entry's neutral answer (0, null, the empty
// text for the LE_ texts), or what its failure handler does and answers, run in place
// of the body's answer:
//
//   return Guarded<int32_t>([&] { return Work(); });                         // 0
//   return Guarded<int32_t>([&] { return Work(); }, [] { return kFailed; });  // kFailed
//   Guarded<void>([&] { Work(); }, [&] { ReportFailure(block); });            // and nothing
#include <type_traits>
#include <utility>

namespace qz::le {

// The answer of a call that did nothing: 0, or the empty text.
template <typename R>
R Neutral() noexcept {
  if constexpr (std::is_same_v<R, const char*>) {
    return "";
  } else {
    return R{};
  }
}

namespace detail {

// Runs a failure handler from inside a catch handler; one that fails in turn is
// given up, and the neutral answer stands.
template <typename R, typename OnFailure>
R Failed(OnFailure&& onFailure) noexcept {
  try {
    if constexpr (std::is_void_v<R>) {
      std::forward<OnFailure>(onFailure)();
    } else {
      return std::forward<OnFailure>(onFailure)();
    }
  } catch (...) {
    if constexpr (!std::is_void_v<R>) return Neutral<R>();
  }
}

}  // namespace detail

template <typename R, typename Body>
R Guarded(Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    if constexpr (!std::is_void_v<R>) return Neutral<R>();
  }
}

template <typename R, typename Body, typename OnFailure>
R Guarded(Body&& body, OnFailure&& onFailure) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return detail::Failed<R>(std::forward<OnFailure>(onFailure));
  }
}

}  // namespace qz::le
