#pragma once
// CLanguageTextList: a multilingual text as a list of (language number, text)
// entries, with a 32-bit word saved with the list.
#include <cstdint>

#include "foundation/containers/OwnedPtrArray.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

class CSerialStream;
class ILanguageService;

struct CLanguageText {
  COwnedString text;
  int32_t language = 0;
};

// The Windows character set of a language number (0 for languages of the
// default set); an entry's text is saved in the code page of that set.
int32_t LanguageToCharset(int32_t language);

class CLanguageTextList {
 public:
  static constexpr int32_t kGrowthStep = 20;

  CLanguageTextList() = default;
  CLanguageTextList(const CLanguageTextList&) = delete;
  CLanguageTextList& operator=(const CLanguageTextList&) = delete;

  // Virtual operations, in slot order.
  virtual ~CLanguageTextList();  // slot 0
  // Slot 1: a new copy of an entry (not added to the list).
  virtual CLanguageText* CloneEntry(const CLanguageText& entry);
  // Slot 2: adds an entry holding the text for the language; answers it.
  virtual CLanguageText* MakeEntry(const char16_t* text, int32_t language);
  // Slot 3: adds an empty entry for the language; answers it, or null when the
  // list does not take that language.
  virtual CLanguageText* MakeEmptyEntry(int32_t language);
  // Slot 4: removes every entry.
  virtual void Clear();

  // The text of the language, "" when it has no entry.
  const char16_t* GetText(int32_t language) const;
  // Index of the language's entry, -1 when absent.
  int32_t IndexOfLanguage(int32_t language) const;
  int32_t Count() const { return entries_.Count(); }
  const CLanguageText& At(int32_t index) const { return *entries_[index]; }
  uint32_t GetWord() const { return word_; }
  void SetWord(uint32_t word) { word_ = word; }

  // Persistence through the serialization stream: the word, the count, then
  // per entry the language number and the text in the code page of the
  // language's character set (the language service, when given, names that
  // set). Answer 1, or 0 on any failure.
  [[nodiscard]] int32_t Save(CSerialStream& stream) const;
  [[nodiscard]] int32_t Load(CSerialStream& stream, ILanguageService* languages);

 protected:
  COwnedPtrArray<CLanguageText>& Entries() { return entries_; }

 private:
  uint32_t word_ = 0;
  COwnedPtrArray<CLanguageText> entries_{kGrowthStep};
};

}  // namespace qz
