// Message templates as a host supplies them, from arbitrary bytes (UTF-16 taken
// two bytes at a time), expanded with inserts of every kind: nothing is read
// beyond the inserts given, the output stays bounded, and the two expansion
// entries agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/errors/MessageTemplate.h"
#include "foundation/strings/RefString.h"

extern "C" int QzFuzz_message_template(const uint8_t* data, size_t size) {
  using namespace qz;
  if (size < 1 || size > 8192) return 0;
  std::u16string messageTemplate(size / 2, u'\0');
  std::memcpy(messageTemplate.data(), data, messageTemplate.size() * sizeof(char16_t));
  const std::u16string insertText = u"texte \u00e9";
  const CMessageInsert all[] = {CMessageInsert(insertText.c_str()),
                                CMessageInsert("narrow \xC3\xA9"),
                                CMessageInsert(int32_t(-42)),
                                CMessageInsert(uint64_t(0xFFFFFFFFFFull)),
                                CMessageInsert(2.5),
                                CMessageInsert(static_cast<const void*>(data)),
                                CMessageInsert(),
                                CMessageInsert(static_cast<const char16_t*>(nullptr))};
  // The last byte picks how many inserts are given.
  const size_t count = size % 2 ? data[size - 1] % (std::size(all) + 1) : std::size(all);
  const MessageInserts inserts(all, count);
  std::u16string out;
  AppendFromTemplate(out, messageTemplate.c_str(), inserts);
  CRefString formatted;
  const bool any = FormatFromTemplate(messageTemplate.c_str(), formatted, inserts);
  if (any != !out.empty()) std::abort();
  if (any && std::u16string_view(formatted.GetText()) != std::u16string_view(out.c_str())) std::abort();
  return 0;
}
