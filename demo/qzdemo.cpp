// The stand-in host demonstration: loads libqz240page.so by file name as the host
// does, attaches with the stand-in host runtime, shows the component descriptor and
// the calls the host received, resolves the runtime types and detaches.

#include <cstdio>
#include <string>

#include "demo/DemoSupport.h"
#include "engine/host/HostInterfaces.h"
#include "engine/ModuleFrame.h"
#include "engine/PageExports.h"
#include "foundation/errors/MessageTexts.h"
#include "functions/ComponentDescriptor.h"
#include "platform/Module.h"
#include "platform/TextCodec.h"
#include "standins/host/HostStub.h"

namespace {

using qz::platform::GetModuleFunction;

// The libraries lie in ../lib beside the program's bin directory, unless QZ_LIB_DIR
// names another directory.
void PrintCalls(const qz::standin::HostStubClient& host) {
  // The list is walked in the order the stub gives it; main calls Reset on the stub before a step
  // whose calls it wants to see apart from the earlier ones.
  for (const HostStubCall& call : host.Calls()) {
    // Building a std::string makes == compare characters; comparing szName with the literal
    // directly would compare addresses.
    if (std::string(call.szName) == "Execution") {
      // The casts make the arguments match %ld whatever integer type the stub stores them in.
      std::printf("    Execution(%ld, %ld)\n", static_cast<long>(call.anArgs[0]), static_cast<long>(call.anArgs[1]));
    } else if (call.szText[0]) {
      std::printf("    %s(\"%s\")\n", call.szName, call.szText);
    } else {
      std::printf("    %s()\n", call.szName);
    }
  }
}

// The message goes to stderr, apart from the report on stdout, and the fixed result 1 lets main
// end with a single return as its exit code.
int Fail(const char* what) {
  std::fprintf(stderr, "qzdemo: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  const std::string libDir = qzdemo::LibraryDirectory();
  // The host must be up before the module attaches, since its handle goes into the attach block
  // below.
  qz::standin::HostStubClient host(libDir);
  if (!host.IsLoaded()) return Fail("cannot load the stand-in host libqzhostrt.so");
  qz::platform::ModuleHandle module = qz::platform::LoadModule(libDir + "/libqz240page.so");
  if (!module) return Fail("cannot load libqz240page.so");
  std::printf("loaded %s\n", qz::platform::ModulePath(module).c_str());
  std::printf("host   %s\n", qz::platform::ModulePath(host.Handle()).c_str());

  auto execution = GetModuleFunction<PFN_Execution>(module, "Execution");
  auto info = GetModuleFunction<PFN_InfoComposante>(module, "InfoComposante");
  auto checkVersion = GetModuleFunction<PFN_CheckVersion>(module, "CheckVersion");
  auto initLibrary = GetModuleFunction<PFN_bExternalInitLibrary>(module, "bExternalInitLibrary");
  auto termLibrary = GetModuleFunction<PFN_ExternalTermLibrary>(module, "ExternalTermLibrary");
  // All five pointers are tested before the first one is called, so a library lacking one of them
  // ends the run before anything is initialised.
  if (!execution || !info || !checkVersion || !initLibrary || !termLibrary) return Fail("missing entry point");

  std::printf("CheckVersion: %d\n", checkVersion());
  initLibrary(module);

  qz::CAttachBlock block{8, host.Handle(), 0, 0, nullptr};
  const int attached = execution(qz::kCommandAttach, &block);
  std::printf("\nattach (level 8): %d\n", attached);
  if (attached != 1) return Fail("attach failed");
  std::printf("  host calls received:\n");
  PrintCalls(host);

  // The entry point returns the address as an integer, hence the cast. The descriptor is read in
  // place, so d may be used only while the module stays loaded.
  const auto* d = reinterpret_cast<const qz::CComponentDescriptor*>(info(33, 0));
  if (!d) return Fail("no component descriptor");
  std::printf("\ncomponent descriptor (%u bytes here, 120 on 32-bit x86)\n", d->nSize);
  std::printf("  module number         %u\n", d->nModuleNumber);
  std::printf("  functions             %u\n", d->nFunctionCount);
  std::printf("  constants             %u (identifiers %u to %u)\n", d->nConstantCount, d->pConstants[0].nIdentifier,
              d->pConstants[d->nConstantCount - 1].nIdentifier);
  std::printf("  properties            %u\n", d->nPropertyCount);
  std::printf("  control types         %u\n", d->nCapabilityTypeCount);
  std::printf("  per-type list rows    %u\n", d->nControlTypeListCount);
  std::printf("  description block     %u bytes\n", d->nDescriptionSize);
  std::printf("  type names            %u\n", d->nTypeNameCount);
  for (uint32_t i = 0; i < d->nTypeNameCount; ++i) std::printf("    %s\n", d->ppTypeNames[i]);
  std::printf("  declared types        %u\n", d->nDeclaredTypeCount);
  // This table holds pointers to records, so each entry is dereferenced twice, unlike the type
  // names above, which are plain strings.
  for (uint32_t i = 0; i < d->nDeclaredTypeCount; ++i) {
    std::printf("    %u %s\n", d->ppDeclaredTypes[i]->nIdentifier, d->ppDeclaredTypes[i]->pszTypeName);
  }

  host.Reset();
  int hostBlock = 0;
  const int types = execution(qz::kCommandRuntimeTypes, &hostBlock);
  std::printf("\nruntime types (4963): %d\n", types);
  PrintCalls(host);
  if (types != 1) return Fail("runtime types not resolved");

  // The result is only kept here and judged in the last line, so a failed report still lets the
  // detach run.
  const int report = execution(qz::kCommandMemoryReport, host.GetMemoryVisitor());
  std::printf("\nmemory report (5238): %d\n", report);

  // A message text as the host reads it: CommandeComposante 3 into the host's buffer.
  auto command = GetModuleFunction<PFN_CommandeComposante>(module, "CommandeComposante");
  if (command == nullptr) return Fail("CommandeComposante not exported");
  char16_t text[256] = {};
  // The capacity is given in char16_t units: 256, not the 512 bytes the array occupies.
  qz::CMessageBlock messageBlock{0, 2677, text, 256, 0};
  const int length = command(3, reinterpret_cast<intptr_t>(&messageBlock));
  // The view takes its extent from the returned length, not from a terminator. Zero or a negative
  // length gives an empty text; without the test, -1 cast to size_t would become a huge length.
  const std::string utf8 = qz::platform::Utf16ToUtf8(std::u16string_view(text, length > 0 ? static_cast<size_t>(length) : 0));
  std::printf("\nmessage 2677 (error 310014): %d characters\n  %s\n", length, utf8.c_str());

  host.Reset();
  const int detached = execution(qz::kCommandDetach, nullptr);
  // The same command is sent again on purpose: with the module detached it is expected to answer
  // 0, where it answered 1 before.
  const int afterDetach = execution(qz::kCommandMemoryReport, host.GetMemoryVisitor());
  std::printf("detach: %d (memory report afterwards: %d, no frame)\n", detached, afterDetach);
  // Teardown mirrors the setup: detach, then end the library, then unload. After FreeModule the
  // function pointers and d must not be used.
  termLibrary();
  qz::platform::FreeModule(module);
  // The exit code is 0 only for detached 1, afterDetach 0 and report 1; a report of 0, for
  // instance, gives 1 through Fail.
  return detached == 1 && afterDetach == 0 && report == 1 ? 0 : Fail("detach failed");
}
