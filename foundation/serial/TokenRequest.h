#pragma once
// What the state tokens need of the web server: the current request's digest
// object (the object its GetStorageObject answers), reached through the request
// holder of the page-engine manager whose page makes the token (the maker hands it).
#include <cstdint>

namespace qz {

// The web server's digest object (20-byte output). Only the operations the tokens
// call are declared, each with its position in the server's object.
class IDigestObject {
 public:
  virtual void Release() = 0;                                   // position 7
  virtual void AddBytes(const void* address, uint32_t count) = 0;  // position 10
  virtual void EndDigest(uint8_t* area) = 0;                    // position 11
  virtual void BeginDigest() = 0;                               // position 12

 protected:
  ~IDigestObject() = default;
};

// The part of the current IWebRequest that tokens use.
class ITokenRequest {
 public:
  // Position 50: the digest object, with one reference for the caller (null when
  // the request has none).
  virtual IDigestObject* GetStorageObject() = 0;

 protected:
  ~ITokenRequest() = default;
};

// The request holder: the request being served, or null outside a request.
class IRequestHolder {
 public:
  virtual ITokenRequest* GetCurrentRequest() = 0;

 protected:
  ~IRequestHolder() = default;
};

}  // namespace qz
