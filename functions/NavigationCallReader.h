/*
 * Adapts a language call to the interface page navigation reads from, by forwarding each request
 * to the call and keeping no state beyond a reference to it.
 */
#pragma once
// The language call as the page-navigation operations read it.
#include <cstdint>

#include "engine/page/PageNavigation.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "functions/CallContext.h"
#include "functions/LanguageCall.h"

namespace qz {

class CNavigationCallReader final : public INavigationCall {
 public:
  explicit CNavigationCallReader(const CLanguageCall& call) : m_call(call) {}
  void GetFunctionName(CRefString& out) override { m_call.GetCurrentFunctionName(out); }
  bool GetArgument(int32_t position, CValue& out) override { return m_call.GetArgument(position, out); }
  bool GatherArguments(int32_t first, CValue& out) override { return m_call.GatherArguments(first, out); }
  // Without a call context there is no row, and -1 stands for that.
  int32_t GetFunctionRow() override { return m_call.Context() ? int32_t(m_call.Context()->nFunctionPosition) : -1; }

 private:
  // Held by reference, so the reader must not outlive the call it was built from.
  const CLanguageCall& m_call;
};

}  // namespace qz
