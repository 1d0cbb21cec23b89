#pragma once
// The stand-in of the host's JSON service "ContenuJSON", handed out by the host main
// object (HostRuntime.cpp), and the stand-in code contexts whose variables posted JSON
// sets (the execution object's variables service, HostServices.cpp).
namespace qz::standin {

// A new JSON service object, or null while the service is switched off.
void* NewJsonContentService();
// The variables of the page's code context (IHostVariableContext*).
void* GetStandinPageVariables();

}  // namespace qz::standin
