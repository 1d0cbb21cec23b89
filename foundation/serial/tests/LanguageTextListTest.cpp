/*
 * Tests a list of texts looked up by language number, its saving to and loading from a stream, the
 * mapping from language to charset, and an array that owns counted references. A load replaces the
 * entries the list had, and answers 0 when the data or the language service does not allow it. The
 * array is checked by counting how many objects have been destroyed after each step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/serial/LanguageService.h"
#include "foundation/containers/LanguageTextList.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/containers/RefObjArray.h"

namespace qz {
namespace {

TEST(LanguageTextListTest, Charsets) {
  struct Case {
    int32_t language, charset;
  };
  const Case cases[] = {{16, 204}, {33, 204}, {18, 238}, {46, 238}, {50, 238}, {59, 238}, {19, 1},
                        {30, 1},   {55, 1},   {60, 1},   {65, 1},   {31, 178}, {34, 136}, {35, 134},
                        {36, 129}, {38, 186}, {44, 186}, {45, 186}, {39, 161}, {40, 177}, {43, 128},
                        {51, 222}, {52, 162}, {53, 163}, {0, 0},    {1, 0},    {15, 0},   {17, 0},
                        {42, 0},   {54, 0},   {57, 0},   {58, 0},   {66, 0},   {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(LanguageToCharset(c.language), c.charset) << c.language;
}

TEST(LanguageTextListTest, EntriesByLanguage) {
  CLanguageTextList list;
  EXPECT_EQ(std::u16string(list.GetText(1)), u"");
  EXPECT_EQ(list.IndexOfLanguage(1), -1);
  list.MakeEntry(u"Bonjour", 1);
  list.MakeEntry(u"Hello", 2);
  CLanguageText* empty = list.MakeEmptyEntry(16);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(std::u16string(list.GetText(2)), u"Hello");
  EXPECT_EQ(std::u16string(list.GetText(16)), u"");
  EXPECT_EQ(std::u16string(list.GetText(3)), u"");  // no entry
  // GetText gives an empty text both for an empty entry and for a missing one; the index tells
  // them apart, 2 here against -1.
  EXPECT_EQ(list.IndexOfLanguage(16), 2);
  CLanguageText* copy = list.CloneEntry(list.At(0));
  EXPECT_EQ(std::u16string(copy->text.GetText()), u"Bonjour");
  EXPECT_EQ(copy->language, 1);
  // The clone belongs to the caller, unlike the entries made through the list.
  delete copy;
  EXPECT_EQ(list.Count(), 3);  // a clone is not added
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(std::u16string(list.GetText(1)), u"");
}

class Tracked : public CRefCountedObject {
 public:
  // The counter belongs to the test and must outlive the object, whose destructor adds one to it.
  explicit Tracked(int* deaths) : deaths_(deaths) {}
  ~Tracked() override { ++*deaths_; }

 private:
  int* deaths_;
};

TEST(RefObjArrayTest, ReleasesItsReferences) {
  int deaths = 0;
  auto* shared = new Tracked(&deaths);
  {
    CRefObjArray a(4);
    a.Add(new Tracked(&deaths));
    a.Add(nullptr);  // skipped
    // Add takes over a reference without adding one. This extra one is for the array, so
    // ReleaseAll leaves the test's own, which the Release at the end gives up.
    shared->AddRef();
    a.Add(shared);
    a.ReleaseAll();
    EXPECT_EQ(deaths, 1);  // the shared object keeps our reference
    EXPECT_EQ(a.Count(), 0);
    a.Add(new Tracked(&deaths));
    a.ReleaseAllAndFree();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(a.Data(), nullptr);
    // The array can be used again after its storage was freed; its destructor releases this object
    // at the end of the scope, the third death.
    a.Add(new Tracked(&deaths));
  }
  EXPECT_EQ(deaths, 3);
  shared->Release();
  EXPECT_EQ(deaths, 4);
}


// A language service that knows only the languages it was given.
class KnownLanguages final : public ILanguageService {
 public:
  bool GetLanguageCharset(int32_t language, int32_t* charset) override {
    // Of the languages saved below, 1 and 2 pass and 16 does not; that one entry is enough to make
    // the whole load answer 0.
    if (language > 10) return false;
    *charset = 0;
    return true;
  }
};

TEST(LanguageTextListTest, SaveAndLoad) {
  CLanguageTextList list;
  list.SetWord(0x01020304);
  list.MakeEntry(u"Bonjour", 1);
  list.MakeEntry(u"", 2);
  list.MakeEntry(u"\u041f\u0440\u0438\u0432\u0435\u0442", 16);
  CSerialStream stream;
  ASSERT_EQ(list.Save(stream), 1);
  const std::vector<uint8_t> head(stream.GetData(), stream.GetData() + 12);
  // Little-endian: the list's word, the count of 3, then the language of the first entry.
  EXPECT_EQ(head, (std::vector<uint8_t>{4, 3, 2, 1, 3, 0, 0, 0, 1, 0, 0, 0}));

  stream.Rewind();
  CLanguageTextList back;
  // An entry that is not in the stream, to show that loading replaces the list instead of adding
  // to it.
  back.MakeEntry(u"old", 5);
  ASSERT_EQ(back.Load(stream, nullptr), 1);
  EXPECT_EQ(back.GetWord(), 0x01020304u);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(std::u16string(back.GetText(1)), u"Bonjour");
  EXPECT_EQ(std::u16string(back.GetText(2)), u"");
  EXPECT_EQ(std::u16string(back.GetText(16)), u"\u041f\u0440\u0438\u0432\u0435\u0442");
  EXPECT_EQ(back.IndexOfLanguage(5), -1);
  // Load must stop exactly at the end of its own data, since other data may follow in a stream.
  EXPECT_EQ(stream.GetPosition(), stream.GetLength());

  // A service without the language object refuses the load.
  KnownLanguages known;
  stream.Rewind();
  EXPECT_EQ(back.Load(stream, &known), 0);
}

TEST(LanguageTextListTest, LoadRefusesForgedCountsAndTruncatedData) {
  CSerialStream stream;
  stream.WriteDword(0);
  stream.WriteDword(0x7FFFFFFF);  // far more entries than bytes
  // Four bytes are all that follows the count, so it has to be refused without room being made for
  // 0x7FFFFFFF entries.
  stream.WriteDword(1);
  stream.Rewind();
  CLanguageTextList list;
  EXPECT_EQ(list.Load(stream, nullptr), 0);
  EXPECT_EQ(list.Count(), 0);

  CLanguageTextList one;
  one.MakeEntry(u"texte", 1);
  CSerialStream saved;
  static_cast<void>(one.Save(saved));
  saved.SetLength(saved.GetLength() - 3);  // cut inside the tagged text
  saved.Rewind();
  EXPECT_EQ(list.Load(saved, nullptr), 0);
}

}  // namespace
}  // namespace qz
