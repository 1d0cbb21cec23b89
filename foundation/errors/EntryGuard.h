#pragma once
// The one guard of every entry a host can call (the module's exports, the manager's and
// the proxy's interfaces, the element and page facades, the language functions):
// nothing thrown inside the module crosses into the host. Whatever escapes the entry's
// body becomes its failure answer, and, when the entry has an error object, the error
// the host reads there, by one mapping:
//   CXError              copied into the error object (unless it is that object);
//   CXPropNomImplemente  module error 310020 (a property the element does not implement);
//   std::bad_alloc and   module error 310027 (memory ran out): the caller hears it as
//   anything else        such, never as a failure without an error.
// Recording the error is itself guarded: an error object that cannot take the error
// keeps what it could.
//
//   return GuardedEntry(0, [&] { return Work(); });               // failure answer only
//   return GuardedEntry(0, error, [&] { return Work(error); });   // and the error object
//   GuardedEntry([&] { Work(); });                                 // nothing to answer
//   return GuardedEntry([&] { return Count(); });                  // 0 (null, false) on failure
//   GuardedAction(error, [&] { Work(); });                         // the error object only
#include <cstdint>
#include <type_traits>
#include <utility>

// The mark of a class whose virtual operations the host, or a program outside the
// module, calls: written between `class` and the class's name
// (`class QZ_HOST_CALLED CElementFacade`). Every operation of a marked class and of every
// class derived from one is a host entry, declared noexcept and guarded as above; the
// check HostEntryGuardTest reads the mark to find them.
#define QZ_HOST_CALLED

namespace qz {

class CXError;

inline constexpr int32_t kEntryErrorNotImplemented = 310020;
inline constexpr int32_t kEntryErrorOutOfMemory = 310027;

// Records the exception being handled into `error` (null: nothing) by the mapping above.
// Called only from inside a catch handler.
void RecordEntryFailure(CXError* error) noexcept;

// The error number the mapping gives the exception being handled (0 for a CXError,
// which keeps its own). Called only from inside a catch handler.
int32_t EntryFailureNumber() noexcept;

template <typename Result, typename Body>
Result GuardedEntry(Result onFailure, CXError* error, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    RecordEntryFailure(error);
    return onFailure;
  }
}

template <typename Result, typename Body>
Result GuardedEntry(Result onFailure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return onFailure;
  }
}

template <typename Body>
void GuardedAction(CXError* error, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    RecordEntryFailure(error);
  }
}

// The answer of the body, or on failure its value-initialised answer (0, null, false;
// nothing for a body that answers nothing).
template <typename Body>
auto GuardedEntry(Body&& body) noexcept -> decltype(std::forward<Body>(body)()) {
  using Result = decltype(std::forward<Body>(body)());
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    if constexpr (!std::is_void_v<Result>) return Result{};
  }
}

}  // namespace qz
