#pragma once
// The top-level feature switches a kind carries (the switch catalogue is
// engine/FeatureSwitches.h): kinds with automatic features implement it beside their
// element class.
#include <cstdint>
#include <span>

namespace qz {

class IExtraSwitches {
 public:
  // The top-level switch numbers of the kind.
  virtual std::span<const int32_t> GetExtraSwitches() const = 0;

 protected:
  ~IExtraSwitches() = default;
};

}  // namespace qz
