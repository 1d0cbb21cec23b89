#pragma once
// The stand-in of the host's Unicode service "UnicodeManager", handed out by the host
// main object (HostRuntime.cpp).

namespace qz::standin {

// A new service object (an IHostUnicodeService with one reference).
void* NewUnicodeService();

}  // namespace qz::standin
