#pragma once
// The database context object the stand-in virtual machine hands out through
// nVKEGetJTContext. It is where the in-memory database engine behind the LE_
// functions lives; for now it only carries an identity that tests can check.
#include <cstdint>

namespace qz::standin {

class StandinDatabaseContext {
 public:
  static constexpr uint32_t kMagic = 0x4A54435Au;  // "ZCTJ"
  uint32_t Magic() const { return m_magic; }

 private:
  uint32_t m_magic = kMagic;
};

}  // namespace qz::standin
