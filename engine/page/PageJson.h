#pragma once
// The page's JSON exchange with the browser and the host: the JSON texts of the host's
// queries about the page (host-attached controls, secured properties, control groups)
// and the walk of a posted JSON text into the page's elements and variables. The page
// owns it and forwards its JSON operations to it.
#include <cstdint>

namespace qz {

class CPage;
class CRefString;
class CValue;
class CXError;

class CPageJsonExchange {
 public:
  explicit CPageJsonExchange(CPage& page) : m_page(page) {}
  CPageJsonExchange(const CPageJsonExchange&) = delete;
  CPageJsonExchange& operator=(const CPageJsonExchange&) = delete;

  // The JSON texts of host queries 41 (host-attached list), 42 (secured properties)
  // and 47 (control groups); false for other queries.
  [[nodiscard]] bool WriteQuery(int32_t query, CRefString& text);
  // Applies a posted JSON text: 1 for an empty text, else whether the walk succeeded.
  [[nodiscard]] int32_t ApplyPosted(const char* text, CValue* value, CXError* error);

 private:
  CPage& m_page;
};

}  // namespace qz
