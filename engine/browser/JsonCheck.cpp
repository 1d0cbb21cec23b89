#include "engine/browser/JsonCheck.h"

#include <cstring>
#include <string>

#include <rapidjson/reader.h>

#include "foundation/text/TextConversion.h"

namespace qz {

namespace {

// Accepts every value and refuses nesting beyond the limit, which also bounds the
// reader's recursion.
class CJsonDepthHandler final : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CJsonDepthHandler> {
 public:
  bool Default() { return true; }
  bool StartObject() { return Enter(); }
  bool EndObject(rapidjson::SizeType /*members*/) { return Leave(); }
  bool StartArray() { return Enter(); }
  bool EndArray(rapidjson::SizeType /*elements*/) { return Leave(); }

 private:
  bool Enter() { return ++m_depth <= kMaxJsonCheckDepth; }
  bool Leave() {
    --m_depth;
    return true;
  }
  int m_depth = 0;
};

}  // namespace

bool IsSingleJsonValue(const char* text, size_t n) {
  // The encoding is checked first and whole: the reader's own check decodes a sequence
  // cut short by the end of the text past its terminator.
  if (!text || n == 0 || std::memchr(text, 0, n) != nullptr || !IsValidUtf8(text, n)) return false;
  // Parsed in place over a private copy (strings and numbers are then read without
  // the reader's own stack), with spare terminators behind it.
  std::string copy(text, n);
  copy.append(4, '\0');
  rapidjson::InsituStringStream stream(copy.data());
  CJsonDepthHandler handler;
  rapidjson::Reader reader;
  return !reader.Parse<rapidjson::kParseInsituFlag>(stream, handler).IsError();
}

}  // namespace qz
