#pragma once
// The stand-in painter service, handed out by the host main object (HostRuntime.cpp)
// for the named service "MainPnt".
namespace qz::standin {

// A new reference of the painter service, or null while it is switched off.
void* NewPainterService();

}  // namespace qz::standin
