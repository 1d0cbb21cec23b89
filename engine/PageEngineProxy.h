#pragma once
// The flat interface through which the host drives controls and pages (pQueryProxy
// 19). It holds no state; each call of pQueryProxy 19 makes a new one, destroyed with
// its first operation. Its further operations join it as the page engine is built.
namespace qz {

class CPageEngineProxy {
 public:
  // Slot 0: deletes the proxy.
  virtual void DestroyProxy() { delete this; }

 protected:
  virtual ~CPageEngineProxy() = default;
};

}  // namespace qz
