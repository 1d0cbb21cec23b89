#include "engine/FunctionComponent.h"

#include <atomic>

namespace qz {
namespace {

std::atomic<FunctionNameLoaderFn> g_functionNameLoader{nullptr};

}  // namespace

void SetFunctionNameLoader(FunctionNameLoaderFn loader) { g_functionNameLoader.store(loader); }

void LoadFunctionName(CRefString& out, uint32_t row) {
  out.Empty();
  if (row >= kFunctionCount) return;
  if (FunctionNameLoaderFn loader = g_functionNameLoader.load()) loader(out, row);
}

}  // namespace qz
