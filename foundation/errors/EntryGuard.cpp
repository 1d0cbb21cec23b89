/*
 * Sorts the exception now being handled into the error it should be reported as, by rethrowing it
 * with a bare throw and catching it by type. RecordEntryFailure copies a CXError whole and asks
 * EntryFailureNumber for a number in every other case. Both depend on an exception being active:
 * outside a catch handler the bare throw would call std::terminate.
 */
#include "foundation/errors/EntryGuard.h"

#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"

namespace qz {

int32_t EntryFailureNumber() noexcept {
  try {
    throw;
  } catch (const CXError&) {
    return 0;
  } catch (const CXPropNomImplemente&) {
    return kEntryErrorNotImplemented;
  } catch (...) {
    return kEntryErrorOutOfMemory;
  }
}

void RecordEntryFailure(CXError* error) noexcept {
  if (error == nullptr) return;
  try {
    // The bare throw raises the same exception object again, not a copy, so the address test below
    // can recognise the caller's own error object.
    throw;
  } catch (const CXError& thrown) {
    // The error object is itself the exception in flight, so it already holds the failure and must
    // not be copied onto itself.
    if (&thrown == error) return;
    try {
      error->CopyFrom(thrown);
    } catch (...) {
      // Copying needed memory: the error says at least that.
      try {
        // A fixed number is used here because the exception now current is the one CopyFrom threw,
        // not the original failure. SetError has its own try since anything escaping this noexcept
        // function would end the process.
        error->SetError(kEntryErrorOutOfMemory, int64_t(0));
      } catch (...) {
      }
    }
  } catch (...) {
    try {
      // The original exception is still current here and is known not to be a CXError, so the
      // number is 310020 or 310027, never 0. A std::bad_alloc, for example, records 310027.
      error->SetError(EntryFailureNumber(), int64_t(0));
    } catch (...) {
    }
  }
}

}  // namespace qz
