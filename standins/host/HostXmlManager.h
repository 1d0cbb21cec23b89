#pragma once
// The stand-in XML manager, handed out by the host main object (HostRuntime.cpp) as the
// named object "GestionnaireXML".
#include <cstddef>

namespace qz::standin {

// The deepest element nesting the manager accepts.
inline constexpr size_t kXmlManagerMaxDepth = 256;

// A new XML manager (the caller releases it).
void* NewXmlManager();

}  // namespace qz::standin
