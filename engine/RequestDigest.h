#pragma once
// The state tokens' way to the web server's digest: while the page-engine manager
// exists it is the tokens' request holder, and each token takes the digest object of
// the request its request holder serves (the request's storage object).
#include "foundation/serial/TokenRequest.h"

namespace qz {

class CRequestHolder;

class CRequestDigests final : public IRequestHolder, public ITokenRequest {
 public:
  explicit CRequestDigests(CRequestHolder& holder) : m_holder(holder) {}
  // This object while the current request has one, else null.
  ITokenRequest* GetCurrentRequest() override;
  // A new digest over the current request's storage object (one reference for the
  // caller, given back by its Release); null when the request has none.
  IDigestObject* GetStorageObject() override;

 private:
  CRequestHolder& m_holder;
};

}  // namespace qz
