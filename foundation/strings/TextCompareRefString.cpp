// The comparison and mapping helpers that work on CRefString holders.
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"

namespace qz {

int32_t CompareLoose(const CRefString& string1, const CRefString& string2) {
  const char16_t* a = string1.GetText();
  const char16_t* b = string2.GetText();
  int32_t na = string1.GetLength();
  int32_t nb = string2.GetLength();
  while (na > 0 && a[0] == u' ') {
    ++a;
    --na;
  }
  while (na > 0 && a[na - 1] == u' ') --na;
  while (nb > 0 && b[0] == u' ') {
    ++b;
    --nb;
  }
  while (nb > 0 && b[nb - 1] == u' ') --nb;
  const int32_t n = na < nb ? na : nb;
  for (int32_t i = 0; i < n; ++i) {
    int32_t c = CompareCharsNoCase(a[i], b[i]);
    if (c != 0) return c;
  }
  return na < nb ? -1 : (na > nb ? 1 : 0);
}

int32_t MapTextInPlace(CRefString& string, uint32_t flags) {
  if (string.IsEmpty()) return 0;
  int32_t result = string.MakeUnique();
  if (result != 0) return result;
  const int32_t length = string.GetLength();
  // The zero goes through the mapping too, so the answer counts it.
  int32_t answered = MapTextWithLocale(flags, string.GetBuffer(), length + 1, string.GetBuffer());
  if (answered > 0 && answered - 1 < length) return string.Truncate(answered - 1);
  return 0;
}

}  // namespace qz
