// Persistence of CLanguageTextList through the serialization stream.
#include "foundation/serial/LanguageService.h"
#include "foundation/containers/LanguageTextList.h"
#include "foundation/serial/SerialStream.h"

namespace qz {

namespace {

// Each entry takes at least its language number and a one-byte empty text.
constexpr uint32_t kMinimumEntryBytes = 5;

}  // namespace

int32_t CLanguageTextList::Save(CSerialStream& stream) const {
  try {
    stream.WriteDword(int32_t(word_));
    stream.WriteDword(entries_.Count());
    for (int32_t i = 0; i < entries_.Count(); ++i) {
      const CLanguageText& entry = *entries_[i];
      stream.WriteDword(entry.language);
      const uint32_t codePage = CharsetToCodePage(uint32_t(LanguageToCharset(entry.language)));
      stream.WriteTextInMode(entry.text.Get(), kTextModeTaggedOrZero, codePage);
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

int32_t CLanguageTextList::Load(CSerialStream& stream, ILanguageService* languages) {
  try {
    Clear();
    word_ = uint32_t(stream.ReadDwordValue());
    const int32_t count = stream.ReadDwordValue();
    // The count comes from saved bytes: it must fit what remains before anything
    // is reserved or looped over.
    if (count < 0 || uint32_t(count) > stream.Remaining() / kMinimumEntryBytes) return 0;
    entries_.Reserve(count);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t language = stream.ReadDwordValue();
      CLanguageText* entry = MakeEmptyEntry(language);
      int32_t charset = LanguageToCharset(language);
      if (languages != nullptr && !languages->GetLanguageCharset(language, &charset)) return 0;
      const uint32_t codePage = CharsetToCodePage(uint32_t(charset));
      if (entry != nullptr) {
        if (!stream.ReadText(entry->text, kTextModeTaggedOrZero, codePage)) return 0;
      } else if (!stream.SkipText(kTextModeTaggedOrZero)) {
        return 0;
      }
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // namespace qz
