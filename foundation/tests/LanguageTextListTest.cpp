/*
 * Pins down three contracts: which charset a language number maps to, how a text list finds
 * entries by language, and who owns the references in an object array. The array test counts
 * destructor runs through a small tracked class, so an early, missing or doubled release shows up
 * as a wrong count.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/LanguageTextList.h"
#include "foundation/RefObjArray.h"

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
  // The language is streamed so that a failure names its row.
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
  // An empty entry and a missing one both read as empty text; only the index tells them apart.
  EXPECT_EQ(std::u16string(list.GetText(16)), u"");
  EXPECT_EQ(std::u16string(list.GetText(3)), u"");  // no entry
  EXPECT_EQ(list.IndexOfLanguage(16), 2);
  CLanguageText* copy = list.CloneEntry(list.At(0));
  EXPECT_EQ(std::u16string(copy->text.GetText()), u"Bonjour");
  EXPECT_EQ(copy->language, 1);
  // The clone belongs to the caller.
  delete copy;
  EXPECT_EQ(list.Count(), 3);  // a clone is not added
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(std::u16string(list.GetText(1)), u"");
}

// Reports its destruction through a counter that must outlive it.
class Tracked : public CRefCountedObject {
 public:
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
    // Add takes over a reference instead of adding its own, so this extra one pays for the array's
    // release and the first stays with the test.
    shared->AddRef();
    a.Add(shared);
    a.ReleaseAll();
    EXPECT_EQ(deaths, 1);  // the shared object keeps our reference
    EXPECT_EQ(a.Count(), 0);
    a.Add(new Tracked(&deaths));
    a.ReleaseAllAndFree();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(a.Data(), nullptr);
    // Left in the array on purpose: its destructor must release it, raising the count to 3.
    a.Add(new Tracked(&deaths));
  }
  EXPECT_EQ(deaths, 3);
  shared->Release();
  EXPECT_EQ(deaths, 4);
}

}  // namespace
}  // namespace qz
