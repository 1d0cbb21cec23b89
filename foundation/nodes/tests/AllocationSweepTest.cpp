// Allocation-failure sweeps over the readers of outside bytes: every allocation
// of loading a coded stream, decoding a block, importing a token, loading a value
// and loading a named-node collection fails in turn; each run ends in success or
// in std::bad_alloc, with nothing left behind and nothing half-built.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/XError.h"
#include "foundation/nodes/NamedNodeTree.h"
#include "foundation/serial/LzwCodec.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateToken.h"
#include "foundation/serial/StreamCompressor.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/testing/FailingOperatorNew.h"
#include "foundation/testing/TestAllocator.h"
#include "foundation/values/Value.h"

namespace qz {
namespace {

using Bytes = std::vector<uint8_t>;
using test::RunAllocationSweep;

// Copies the whole content from its first byte, whatever the read position, so the result stays
// valid after the stream is gone.
Bytes Data(const CSerialStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetLength()); }

constexpr char16_t kKey[] = u"key of the sweep";

// A coded, scrambled stream of mixed fields, long enough to be LZW-coded.
Bytes SavedStream() {
  CSerialStream s(1, 1, 0, 1024, kKey);
  for (int i = 0; i < 30; ++i) {
    s.WriteDword(i);
    s.WriteTaggedUtf8(u"une ligne \u00e9t\u00e9 \u20ac", true);
  }
  // Reading back takes a different mode for this field: the tagged texts above are read with
  // kTextModeTaggedOrZero, this one with kTextModeCodePage.
  s.WriteText("narrow");
  s.EncodeAndRewind();
  return Data(s);
}

class AllocationSweepTest : public test::ProcessStateFixture {};

TEST_F(AllocationSweepTest, LoadingACodedStream) {
  const Bytes saved = SavedStream();
  // The sweep's argument is ignored, since each run does the same work. The stream is built anew
  // inside the lambda, so a run that failed midway leaves no state for the next.
  auto load = [&](int64_t) {
    CSerialStream s(1, 1, 0, 1024, kKey);
    s.WriteCodedBytes(saved.data(), uint32_t(saved.size()));
    s.Rewind();
    // The stream stays outside the try block so that the handler can still inspect it. A failure
    // while it is being filled goes straight to the sweep, without the check below.
    try {
      // The reads repeat the order of SavedStream exactly: 30 pairs of number and text, then the
      // narrow text.
      for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(s.ReadDwordValue(), i);
        COwnedString text;
        ASSERT_TRUE(s.ReadText(text, kTextModeTaggedOrZero, 1252));
        ASSERT_EQ(std::u16string(text.GetText()), u"une ligne \u00e9t\u00e9 \u20ac");
      }
      CRefString narrow;
      ASSERT_TRUE(s.ReadRefText(narrow, kTextModeCodePage, 1252));
    } catch (const std::bad_alloc&) {
      // Either still coded and unchanged, or decoded: never in between.
      if (s.IsCoded()) {
        EXPECT_EQ(Data(s), saved);
      }
      // Rethrown because the sweep has to see the failure; swallowing it would make the run look
      // like a success.
      throw;
    }
  };
  load(0);  // the codec's pool holds its work area from here on
  EXPECT_GT(RunAllocationSweep(load), 2);
}

// A text that finds no memory is not damaged bytes: the failure goes up as such
// (std::bad_alloc, reported as out of memory), never as an unreadable text (310011).
TEST_F(AllocationSweepTest, ANarrowTextThatFindsNoMemoryIsNoDamagedText) {
  CSerialStream s;
  s.WriteText("an alias read from a saved state");
  auto read = [&](int64_t) {
    // The stream is shared by all runs, and the one before may have stopped anywhere in it.
    s.Rewind();
    CRefBuffer text;
    EXPECT_TRUE(s.ReadNarrowText(text));
    EXPECT_STREQ(text.GetText(), "an alias read from a saved state");
  };
  EXPECT_GT(RunAllocationSweep(read), 1);
}

TEST_F(AllocationSweepTest, DecodingABlock) {
  Bytes plain;
  // A repeating six-letter pattern that moves up one letter every 500 bytes: i = 0 gives 'a', i =
  // 500 gives 'c' + 1 = 'd', i = 2999 gives 'd' + 5 = 'i'. The repetition is what lets LZW shorten
  // it.
  for (int i = 0; i < 3000; ++i) plain.push_back(uint8_t("abcabd"[i % 6] + i / 500));
  CStreamCompressor coder;
  coder.SetUp(CStreamCompressor::kModeLzw);
  Bytes block(plain.size() + 7);
  coder.SetInput(plain.data(), plain.size());
  coder.SetOutput(block.data(), block.size());
  // Compress answers the length it wrote; cutting the buffer to it makes the decoder's input end
  // with the block.
  block.resize(size_t(coder.Compress()));
  // With any other marker the sweep below would not be running over an LZW-coded block.
  ASSERT_EQ(block[0], kLzwBlockCoded);

  auto decode = [&](int64_t) {
    // Zero works as the "untouched" mark because the plain bytes all lie between 'a' and 'i', so a
    // single decoded byte would show in the handler's comparison.
    std::vector<uint8_t> out(plain.size(), 0);
    CStreamCompressor compressor;
    compressor.SetUp(CStreamCompressor::kModeLzw);
    compressor.SetInput(block.data(), block.size());
    compressor.SetOutput(out.data(), out.size());
    try {
      ASSERT_EQ(compressor.Decompress(), int64_t(plain.size()));
      EXPECT_EQ(out, plain);
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(out, Bytes(plain.size(), 0)) << "no half-decoded bytes";
      throw;
    }
  };
  decode(0);
  EXPECT_GT(RunAllocationSweep(decode), 1);
}

TEST_F(AllocationSweepTest, ImportingAToken) {
  // Declared outside the block so that the text outlives the token and buffer that produced it.
  std::string text;
  {
    CStateToken token(kKey, nullptr);
    token.Stream().Reset();
    for (int i = 0; i < 12; ++i) token.Stream().WriteDword(i * 7);
    token.Stream().WriteTaggedUtf8(u"row 12", true);
    CRefBuffer out;
    ASSERT_TRUE(token.ToBase64(out));
    text = out.GetText();
  }
  auto import = [&](int64_t) {
    CStateToken token(kKey, nullptr);
    try {
      ASSERT_EQ(token.ImportBase64(text.c_str()), 1) << "an allocation failure is not an invalid token";
      // The numbers were written as i * 7, so the first two are 0 and 7; the second also shows
      // that reading moves on.
      EXPECT_EQ(token.Stream().ReadDwordValue(), 0);
      EXPECT_EQ(token.Stream().ReadDwordValue(), 7);
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(token.Stream().GetLength(), 0u) << "a failed import leaves the token empty";
      throw;
    }
  };
  import(0);
  EXPECT_GT(RunAllocationSweep(import), 2);
}

TEST_F(AllocationSweepTest, LoadingAValue) {
  std::vector<Bytes> saved;
  for (int kind = 0; kind < 3; ++kind) {
    CValue value;
    if (kind == 0) RequireRefOk(value.SetText(u"a text value \u00e9\u4e2d"));
    if (kind == 1) RequireRefOk(value.SetBufferFromText("narrow bytes"));
    // Too large for 32 bits, so a load that kept only the low half would not save the same bytes
    // again.
    if (kind == 2) value.SetInt64(-1234567890123ll);
    CSerialStream s;
    value.Save(s);
    saved.push_back(Data(s));
  }
  for (const Bytes& bytes : saved) {
    auto load = [&](int64_t) {
      CSerialStream s;
      s.Write(bytes.data(), uint32_t(bytes.size()));
      s.Rewind();
      CValue value;
      // The value starts out filled; otherwise the handler's check would hold even if a failed
      // load never touched it.
      value.SetInt(5);
      try {
        value.Load(s);
      } catch (const std::bad_alloc&) {
        EXPECT_TRUE(value.IsEmpty()) << "a failed load leaves the value empty";
        throw;
      }
      // Saving again and comparing bytes checks kind and content together, with one test for all
      // three values. It stands outside the try block, so a failure here is not held to the
      // emptiness check.
      CSerialStream again;
      value.Save(again);
      EXPECT_EQ(Data(again), bytes);
    };
    load(0);
    EXPECT_GT(RunAllocationSweep(load), 1);
  }
}

// The caller owns the node until it hands it to a parent or a smart pointer. A null parameter name
// gives a node without conditions.
CNamedNode* MakeNode(const char16_t* name, const char16_t* parameter, const char16_t* first) {
  auto* node = new CNamedNode;
  node->SetName(name);
  node->SetFirstText(first);
  if (parameter != nullptr) node->AddCondition(new CNodeCondition(1, 7, parameter, u"x"));
  return node;
}

// Writes a node before its descendants, the order in which the tree reads them. The child count
// goes inside the node's block, the children's records after it: Home (1), List (2), Item (0),
// item (0).
void WriteRecord(CSerialStream& s, CNamedNode& node) {
  const uint32_t record = s.BeginBlock();
  EXPECT_TRUE(node.Save(s, 0));
  s.WriteDword(node.ChildCount());
  s.EndBlock(record);
  // The loop relies on the list's own cursor. The recursive call moves only the cursors of lists
  // further down, so this one keeps its place.
  CCursorList& children = *node.ChildList();
  for (void* e = children.MoveFirst(); e != nullptr; e = children.MoveNext())
    WriteRecord(s, **static_cast<CNamedNode**>(e));
}

TEST_F(AllocationSweepTest, LoadingANamedNodeCollection) {
  Bytes saved;
  {
    std::unique_ptr<CNamedNode> home(MakeNode(u"Home", nullptr, u"Accueil"));
    CNamedNode* list = MakeNode(u"List", u"P1", u"Liste");
    // From here the list node owns its children, and home owns the list once it is appended, so
    // only the roots and the loose node need smart pointers.
    list->AppendChild(MakeNode(u"Item", u"id", u"Article"));
    list->AppendChild(MakeNode(u"item", nullptr, u"Other"));
    home->AppendChild(list);
    std::unique_ptr<CNamedNode> help(MakeNode(u"Help", nullptr, u"Aide"));
    std::unique_ptr<CNamedNode> loose(MakeNode(u"Item", u"loose", u"Loose"));
    CSerialStream s;
    // Any version from 4252 to 4300 selects the block form that Save writes; 4251 would be read as
    // the old form.
    s.WriteDword(4260);
    uint32_t b = s.BeginBlock();
    // Counts the roots only; descendants are announced by the child counts in their parents'
    // records.
    s.WriteDword(2);
    WriteRecord(s, *home);
    WriteRecord(s, *help);
    s.EndBlock(b);
    b = s.BeginBlock();
    s.WriteDword(1);
    // A loose node's block holds just its data, with no child count, unlike a tree node's record.
    const uint32_t nb = s.BeginBlock();
    EXPECT_TRUE(loose->Save(s, 0));
    s.EndBlock(nb);
    s.EndBlock(b);
    saved = Data(s);
  }
  auto load = [&](int64_t) {
    CNamedNodeTree tree;
    tree.SavedData().Write(saved.data(), uint32_t(saved.size()));
    try {
      ASSERT_EQ(tree.Load(0), 1);
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(tree.RootCount(), 0) << "a failed load leaves the tree empty";
      throw;
    }
    EXPECT_EQ(tree.RootCount(), 2);
    // Upper case on purpose: the saved names are "Item" and "item", and the lookup must find both
    // under one key.
    CNamedNode* item = tree.FindByName(u"ITEM", 0);
    ASSERT_NE(item, nullptr);
    int chain = 0;
    // The chain joins the two children of List with the loose node, which makes 3.
    for (CNamedNode* n = item; n != nullptr; n = n->NextOfSameName()) ++chain;
    EXPECT_EQ(chain, 3);
  };
  load(0);
  EXPECT_GT(RunAllocationSweep(load), 10);
}

}  // namespace
}  // namespace qz
