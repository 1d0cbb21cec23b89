#pragma once
// The stand-in web-server service, handed out by the host main object (HostRuntime.cpp)
// for the named service "Oxta".
namespace qz::standin {

// A new web-server service object, or null while the service is switched off.
void* NewWebServerService();

}  // namespace qz::standin
