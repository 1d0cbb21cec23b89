// Image sources from values reach the visitor operation of their kind; the shared
// visitor bodies; the element tree walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "controls/framework/visit/ImageValueVisitor.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace {

// Records each operation with its text argument; answers 7.
class CRecordingVisitor final : public CImageValueVisitor {
 public:
  using CImageValueVisitor::CImageValueVisitor;
  int32_t VisitEmpty() override { return Note("Empty", ""); }
  // The flag goes into the recorded name of the operation, so a call with a nonzero flag shows up
  // as "Url1" and cannot pass for a plain one.
  int32_t VisitUrl(const CRefBuffer& url, int32_t flag) override {
    return Note(flag ? "Url1" : "Url", std::string(url.GetText(), static_cast<size_t>(url.GetLength())));
  }
  int32_t VisitCssValue(const char16_t* css) override { return Note("Css", Utf8(css)); }
  int32_t VisitResolvedPath(const char16_t* path) override { return Note("Path", Utf8(path)); }
  int32_t VisitBinary(const CRefBuffer& content) override {
    return Note("Binary", std::string(content.GetText(), static_cast<size_t>(content.GetLength())));
  }
  int32_t VisitBlock(const void* bytes, int32_t count, const char* mime) override {
    return Note("Block", std::string(static_cast<const char*>(bytes), static_cast<size_t>(count)) + "|" +
                             (mime ? mime : "-"));
  }
  int32_t VisitFileRef(IImageFileReference& /*reference*/) override { return Note("FileRef", "", m_fileRefAnswer); }
  int32_t VisitObject(IHostCountedObject* /*object*/) override { return Note("Object", ""); }
  int32_t VisitImage(IPaintImage* /*image*/) override { return Note("Image", ""); }
  int32_t CanTakeContent() override { return 0; }

  std::vector<std::string> calls;
  // 2 makes VisitFileReference go on to the reference's own content after asking; a test sets 5 to
  // see an answer handed straight back.
  int32_t m_fileRefAnswer = 2;

 private:
  // Cuts each UTF-16 unit to one byte, which is right for the ASCII text the cases send to
  // VisitCssValue; null gives an empty string. URL text does not pass through here, so the
  // accented names in the table check bytes that were encoded before the visitor was called.
  static std::string Utf8(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) out.push_back(static_cast<char>(*text));
    return out;
  }
  int32_t Note(const char* op, const std::string& text, int32_t answer = 7) {
    calls.push_back(std::string(op) + ":" + text);
    return answer;
  }
};

// A file reference whose content is held by itself.
class CTestFileReference final : public IImageFileReference {
 public:
  void Reserved0() override {}
  // Only counts down and frees nothing: the tests keep the reference on the stack, and a CValue
  // that holds it may release it.
  void Release() override { --m_nRefCount; }
  bool HasContentProvider() override { return provider; }
  bool RequestProviderContent(CValue& result) override { return result.SetText(u"http://p/x.png") == 0; }
  void RunLoadHook() override { ++hooks; }
  uint32_t GetContentFlags() override { return flags; }
  const CRefBuffer& GetContent() override { return content; }
  IHostCountedObject* GetContentObject() override { return nullptr; }
  const char16_t* GetFileName() override { return name; }
  IPaintImage* GetPaintImage() override { return nullptr; }

  bool provider = false;
  // 1 lets VisitFileReference take `content`; with 0 it falls back to the file name and then to an
  // image maker.
  uint32_t flags = 1;
  const char16_t* name = nullptr;
  int hooks = 0;
  CRefBuffer content{"PNGDATA"};
};

// Text starts out as kTypeWideText and is converted only when another kind is asked for; an answer
// below kValueFirstError counts as success.
CValue Wide(const char16_t* text, uint8_t kind = kTypeWideText) {
  CValue value;
  RequireRefOk(value.SetText(text));
  if (kind != kTypeWideText) {
    EXPECT_LT(value.ConvertTo(kind, nullptr, 0), kValueFirstError);
  }
  return value;
}
CValue Narrow(const char* text) {
  CValue value;
  RequireRefOk(value.SetBufferFromText(text));
  return value;
}

using ImageValueVisitorTest = ElementFixture;

// Runs values of many kinds through DispatchValueToVisitor. The answer tells the outcomes apart: 7
// is the recording visitor's own answer passed back, 0 means a text with nothing in it, and 3 a
// value for which no operation was called.
TEST_F(ImageValueVisitorTest, EachValueKindReachesItsOperation) {
  CTestElement element(nullptr, u"Img");
  CValue binary;
  RequireRefOk(binary.SetBinary(CRefBuffer("BYTES")));
  CValue other;
  other.ResetToType(150);
  CValue elementRef;
  RequireRefOk(elementRef.SetElementRef(element.GetElementObject()));
  CTestFileReference file;
  CValue fileRef;
  RequireRefOk(fileRef.SetObject(&file));

  const struct {
    const char* what;
    CValue value;
    int32_t answer;
    std::vector<std::string> calls;
  } cases[] = {
      {"empty", CValue(), 7, {"Empty:"}},
      {"empty text", Wide(u""), 0, {}},
      {"none", Wide(u"none"), 7, {"Css:none"}},
      {"spaces then none", Wide(u"   none"), 7, {"Css:none"}},
      {"gradient", Wide(u"linear-gradient(red, blue)"), 7, {"Css:linear-gradient(red, blue)"}},
      {"unclosed url(", Wide(u"url(a.png"), 7, {"Url:url(a.png"}},
      {"Url( with case", Wide(u"URL(a.png)"), 7, {"Url:URL(a.png)"}},
      {"http", Wide(u"http://h/a.png"), 7, {"Url:http://h/a.png"}},
      {"data: wide", Wide(u"data:image/gif;base64,R0"), 7, {"Url:data:image/gif;base64,R0"}},
      {"accented name", Wide(u"\u00e9t\u00e9.png"), 7, {"Url:\xC3\xA9t\xC3\xA9.png"}},
      {"wide owned", Wide(u"a.png", kTypeWideOwned), 7, {"Url:a.png"}},
      {"narrow data:", Narrow("data:xx"), 7, {"Url:data:xx"}},
      {"narrow name", Narrow("b\xE9.png"), 7, {"Url:b\xC3\xA9.png"}},
      {"narrow empty", Narrow(""), 0, {}},
      {"binary", binary, 7, {"Binary:BYTES"}},
      {"file reference", fileRef, 7, {"Binary:PNGDATA"}},
      {"element without image", elementRef, 3, {}},
      {"type 150", other, 3, {}},
  };
  for (const auto& c : cases) {
    CRecordingVisitor visitor(&element);
    EXPECT_EQ(DispatchValueToVisitor(c.value, visitor), c.answer) << c.what;
    EXPECT_EQ(visitor.calls, c.calls) << c.what;
  }
  // Just one case dispatches `file`, and its load hook must have run exactly once on the way to
  // the content.
  EXPECT_EQ(file.hooks, 1);
}

// Follows the fallbacks in order: provider, content, file name, image maker. Without a provider
// the FileRef operation is not called at all, as the "file reference" case of the table above
// shows with its single Binary call.
TEST_F(ImageValueVisitorTest, FileReferencesAskTheProviderFirst) {
  CTestElement element(nullptr, u"Img");
  CTestFileReference file;
  file.provider = true;
  CRecordingVisitor taken(&element);
  taken.m_fileRefAnswer = 5;
  EXPECT_EQ(VisitFileReference(&file, taken), 5);
  EXPECT_EQ(taken.calls, (std::vector<std::string>{"FileRef:"}));
  // Not handled: the reference's own content follows; by name when it has no content.
  CRecordingVisitor passed(&element);
  file.flags = 0;
  file.name = u"f.png";
  EXPECT_EQ(VisitFileReference(&file, passed), 7);
  EXPECT_EQ(passed.calls, (std::vector<std::string>{"FileRef:", "Url:f.png"}));
  CRecordingVisitor provider(&element);
  EXPECT_EQ(provider.VisitProviderContent(file), 7);
  EXPECT_EQ(provider.calls, (std::vector<std::string>{"Url:http://p/x.png"}));
  // Nothing to show and no image maker: nothing produced.
  CRecordingVisitor none(&element);
  file.provider = false;
  file.name = nullptr;
  EXPECT_EQ(VisitFileReference(&file, none), 0);
  // A null reference answers 3, the same as a value without an operation, while the empty but
  // present reference above answers 0.
  EXPECT_EQ(VisitFileReference(nullptr, none), 3);
}

// A fresh image from the maker the visitor's user handed it, loaded from the reference.
class CMadeImage final : public IPaintImage {
 public:
  // The counters and the load switch are shared by all images, because the test gets no hold of
  // the objects the maker creates. s_made counts creations, s_live those not yet deleted.
  static inline int s_made = 0;
  static inline int s_live = 0;
  static inline bool s_loads = true;
  static IPaintImage* Make(IPaintImage* /*source*/, int32_t /*mode*/) {
    ++s_made;
    return new CMadeImage();
  }
  CMadeImage() { ++s_live; }
  void AddRef() override { ++m_refs; }
  void Release() override {
    if (--m_refs == 0) {
      --s_live;
      delete this;
    }
  }
  IPaintImage* RenderImage(int32_t, int32_t, int32_t) override { return nullptr; }
  int32_t GetFormat(int32_t, int32_t) override { return 1; }
  bool Encode(CRefBuffer&, int32_t, int32_t) override { return false; }
  bool LoadFromFileReference(int32_t, CCountedHostObject*, int32_t) override { return s_loads; }
  void GetSize(int32_t* width, int32_t* height) override { *width = *height = 0; }
  bool ReadFromMemory(const uint8_t*, uint32_t) override { return false; }

 private:
  // Starts at 1 for whoever called Make, so a single Release deletes the image.
  int m_refs = 1;
};

TEST_F(ImageValueVisitorTest, AnEmptyReferenceLoadsIntoTheVisitorsImageMaker) {
  CTestElement element(nullptr, u"Img");
  CTestFileReference file;
  file.flags = 0;
  CRecordingVisitor made(&element);
  made.SetImageMaker(&CMadeImage::Make);
  EXPECT_EQ(VisitFileReference(&file, made), 7);
  EXPECT_EQ(made.calls, (std::vector<std::string>{"Image:"}));
  CMadeImage::s_loads = false;  // an image that does not load shows nothing
  CRecordingVisitor failed(&element);
  failed.SetImageMaker(&CMadeImage::Make);
  EXPECT_EQ(VisitFileReference(&file, failed), 0);
  EXPECT_TRUE(failed.calls.empty());
  // Static, so it would stay false for later tests.
  CMadeImage::s_loads = true;
  // One image for each visitor; both must be gone at the end, including the one that failed to
  // load.
  EXPECT_EQ(CMadeImage::s_made, 2);
  EXPECT_EQ(CMadeImage::s_live, 0);
}

// The three bytes of "abc" encode to YWJj without padding. A null type falls back to image/png, a
// given one is used as it is.
TEST_F(ImageValueVisitorTest, BinaryAsDataUrl) {
  CTestElement element(nullptr, u"Img");
  CRecordingVisitor visitor(&element);
  visitor.VisitBinaryAsDataUrl("abc", 3, nullptr);
  visitor.VisitBinaryAsDataUrl("abc", 3, "image/gif");
  EXPECT_EQ(visitor.calls, (std::vector<std::string>{"Url:data:image/png;base64,YWJj", "Url:data:image/gif;base64,YWJj"}));
  EXPECT_TRUE(EndsWithParenthesis(u"a)"));
  EXPECT_FALSE(EndsWithParenthesis(u""));
  EXPECT_FALSE(EndsWithParenthesis(nullptr));
}

// Records the names of the elements shown; answers by name.
class CNameVisitor final : public IElementVisitor {
 public:
  // Notes the element's name, then answers by it: `skip` is compared before `stop`, and since the
  // elements here have names, the empty defaults match none and the walk gets 0.
  int32_t VisitFacade(CElementFacade* facade) override {
    const char16_t* name = facade->GetElement().GetName();
    std::string narrow;
    for (; *name; ++name) narrow.push_back(static_cast<char>(*name));
    seen.push_back(narrow);
    return narrow == skip ? kVisitSkipChildren : narrow == stop ? kVisitStop : 0;
  }
  std::vector<std::string> seen;
  std::string skip, stop;
};

// Walks P with the children A and B, which hold A1 and B1. The helper answers 2 when it ran to the
// end, also with children skipped, and 0 when the visitor stopped it.
TEST_F(ImageValueVisitorTest, TreeWalkFollowsTheVisitorsAnswers) {
  CTestPage page(u"P");
  CTestElement* a = AddTestChild(&page, u"A");
  AddTestChild(a, u"A1");
  CTestElement* b = AddTestChild(&page, u"B");
  AddTestChild(b, u"B1");
  const struct {
    // 15 has bit 7 clear, so the root P is shown; 151 (128 + 23) and 239 (128 + 111) have it set,
    // so P is left out while its children are still walked.
    uint32_t firstWord;
    std::string skip, stop;
    int32_t answer;
    std::vector<std::string> seen;
  } cases[] = {
      {15, "", "", 2, {"P", "A", "A1", "B", "B1"}},
      {151, "", "", 2, {"A", "A1", "B", "B1"}},  // bit 7: the first element is not shown
      {239, "", "", 2, {"A", "A1", "B", "B1"}},
      {15, "A", "", 2, {"P", "A", "B", "B1"}},   // 1: the children of A are skipped
      {15, "", "A1", 0, {"P", "A", "A1"}},       // 2: the walk stops
  };
  for (const auto& c : cases) {
    CNameVisitor visitor;
    visitor.skip = c.skip;
    visitor.stop = c.stop;
    CElementVisitHelper helper(visitor, {c.firstWord});
    EXPECT_EQ(helper.VisitRoot(&page), c.answer) << c.firstWord;
    EXPECT_EQ(visitor.seen, c.seen) << c.firstWord;
  }
  EXPECT_EQ(page.GetRefCount(), 1);  // every facade handed to the visitor was released
  CNameVisitor visitor;
  // The words form one bit set, 32 kinds to a word. The second word 2 has bit 1 set, which is kind
  // 32 + 1 = 33; kind 1 would need that bit in the first word. Kind 64 lies past both words and -1
  // before them, and both must answer false.
  CElementVisitHelper helper(visitor, {0, 2});
  EXPECT_TRUE(helper.HasKind(33));
  EXPECT_FALSE(helper.HasKind(1));
  EXPECT_FALSE(helper.HasKind(64));
  EXPECT_FALSE(helper.HasKind(-1));
}

}  // namespace
}  // namespace qz::test
