/*
 * Maps language numbers to character sets and manages the list's entries. Text is added through
 * MakeEntry, which relies on the virtual MakeEmptyEntry to create and store the entry, so a
 * subclass can refuse a language in one place. Lookups scan the entries from the front.
 */
#include "foundation/containers/LanguageTextList.h"

#include <memory>

namespace qz {

namespace {

// Language numbers (inclusive ranges) and their character sets; any other
// language has set 0.
struct CharsetRange {
  int32_t first;
  int32_t last;
  int32_t charset;
};

constexpr CharsetRange kCharsets[] = {
    {16, 16, 204}, {33, 33, 204},                                   // Cyrillic
    {18, 18, 238}, {32, 32, 238}, {37, 37, 238}, {41, 41, 238},     // Central European
    {46, 50, 238}, {56, 56, 238}, {59, 59, 238},
    {19, 30, 1},   {55, 55, 1},   {60, 65, 1},                      // set 1: the system default
    {31, 31, 178}, {34, 34, 136}, {35, 35, 134}, {36, 36, 129},
    {38, 38, 186}, {44, 45, 186}, {39, 39, 161}, {40, 40, 177},
    {43, 43, 128}, {51, 51, 222}, {52, 52, 162}, {53, 53, 163},
};

}  // namespace

// Language 48 falls in the range 46 to 50 and gives 238; 17 lies in no range and gives 0.
int32_t LanguageToCharset(int32_t language) {
  for (const CharsetRange& r : kCharsets) {
    if (language >= r.first && language <= r.last) return r.charset;
  }
  return 0;
}

CLanguageTextList::~CLanguageTextList() = default;

// The caller owns the copy.
CLanguageText* CLanguageTextList::CloneEntry(const CLanguageText& entry) {
  auto copy = std::make_unique<CLanguageText>();
  copy->text = entry.text;
  copy->language = entry.language;
  return copy.release();
}

CLanguageText* CLanguageTextList::MakeEntry(const char16_t* text, int32_t language) {
  CLanguageText* entry = MakeEmptyEntry(language);
  // Null means an overriding MakeEmptyEntry refused the language, and is passed on to the caller.
  if (entry != nullptr) entry->text.Set(text);
  return entry;
}

CLanguageText* CLanguageTextList::MakeEmptyEntry(int32_t language) {
  auto entry = std::make_unique<CLanguageText>();
  entry->language = language;
  // The entry is released from the unique_ptr after Add, so it is not leaked if Add throws. An
  // existing entry for the language is not looked for; with two, IndexOfLanguage finds the earlier
  // one.
  entries_.Add(entry.get());
  return entry.release();
}

// Deletes the entries, so pointers obtained from MakeEntry become invalid.
void CLanguageTextList::Clear() { entries_.DeleteAll(); }

int32_t CLanguageTextList::IndexOfLanguage(int32_t language) const {
  for (int32_t i = 0; i < entries_.Count(); ++i) {
    if (entries_[i]->language == language) return i;
  }
  return -1;
}

const char16_t* CLanguageTextList::GetText(int32_t language) const {
  int32_t i = IndexOfLanguage(language);
  return i < 0 ? u"" : entries_[i]->text.GetText();
}

}  // namespace qz
