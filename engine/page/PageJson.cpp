// The page's JSON exchange with the browser.
#include "engine/page/Page.h"

namespace qz {

// Not built yet.
bool CPage::WriteJsonQuery(int32_t /*query*/, CRefString& /*text*/) { return false; }

int32_t CPage::ApplyPostedJson(const char* /*text*/, CValue* /*value*/, CXError* /*error*/) { return 0; }

}  // namespace qz
