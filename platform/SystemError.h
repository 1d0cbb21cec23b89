#pragma once
// Win32 error numbers on this platform: the calling thread's last error (in place of
// GetLastError/SetLastError) and the system's text of a number (in place of
// FormatMessageW from the system table).
#include <cstdint>

namespace qz::platform {

// The calling thread's last Win32 error number (0 until something sets it).
uint32_t GetLastSystemError();
void SetLastSystemError(uint32_t code);

// The system's text of a Win32 error number, or null when the number has none.
const char16_t* SystemErrorText(uint32_t code);

}  // namespace qz::platform
