#pragma once
// ILanguageService: what the module asks of the host about a language number when it
// loads multilingual texts.
#include <cstdint>

namespace qz {

class ILanguageService {
 public:
  // The Windows character set of the language; false when the service has no
  // language object for that number.
  [[nodiscard]] virtual bool GetLanguageCharset(int32_t language, int32_t* charset) = 0;

 protected:
  ~ILanguageService() = default;
};

}  // namespace qz
