// The rich kinds' block reader over arbitrary bytes. The bytes are read as a tree of
// blocks: each block (versions 1 to 100) holds a count and that many entries, an
// entry being a word or, when the word is negative, a further block; in the
// description form (first byte odd) a block may be announced by its marker word. A
// tree that reads is written again; those bytes must read into the same tree and write
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "controls/rich/RichBlock.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/CodecSettings.h"
#include "foundation/serial/SerialStream.h"

namespace rich_block_fuzz {

using namespace qz;

constexpr int32_t kMarker = int32_t(0xA12E45E9u);

struct CNode {
  bool bMarked = false;
  int32_t nVersion = 0;
  std::vector<int32_t> words;  // negative: the next child
  std::vector<std::unique_ptr<CNode>> children;
};

std::unique_ptr<CNode> ReadNode(CSerialStream& s, const CSerialOptions& options) {
  auto node = std::make_unique<CNode>();
  node->bMarked = IsDescriptionForm(options) && TakeLevelMarker(s, options, kMarker);
  CRichBlockReader block(s, 1, 100);
  node->nVersion = block.Version();
  const int32_t count = block.ReadCount(4);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t word = s.ReadDwordValue();
    node->words.push_back(word);
    if (word < 0) node->children.push_back(ReadNode(s, options));
  }
  block.End();
  return node;
}

void WriteNode(CSerialStream& s, const CNode& node) {
  if (node.bMarked) s.WriteDword(kMarker);
  CRichBlockWriter block(s, node.nVersion);
  s.WriteDword(int32_t(node.words.size()));
  size_t child = 0;
  for (int32_t word : node.words) {
    s.WriteDword(word);
    if (word < 0) WriteNode(s, *node.children[child++]);
  }
  block.End();
}

bool Same(const CNode& a, const CNode& b) {
  if (a.bMarked != b.bMarked || a.nVersion != b.nVersion || a.words != b.words) return false;
  for (size_t i = 0; i < a.children.size(); ++i) {
    if (!Same(*a.children[i], *b.children[i])) return false;
  }
  return true;
}

std::unique_ptr<CNode> Read(const uint8_t* data, size_t size, const CSerialOptions& options) {
  CSerialStream stream(0, 0);
  if (size > 0) stream.Write(data, uint32_t(size));
  stream.Rewind();
  try {
    return ReadNode(stream, options);
  } catch (const CXError&) {
    if (CRichBlockDepth::Current() != 0) std::abort();
    return nullptr;
  }
}

}  // namespace rich_block_fuzz

extern "C" int QzFuzz_rich_block(const uint8_t* data, size_t size) {
  using namespace rich_block_fuzz;
  if (size < 1 || size > 0x10000) return 0;
  CSerialOptions options;
  if (data[0] & 1) options.nBits |= 1u << CSerialOptions::kLoadLegacy;
  std::unique_ptr<CNode> tree = Read(data + 1, size - 1, options);
  if (!tree) return 0;
  CSerialStream first(0, 0);
  WriteNode(first, *tree);
  std::unique_ptr<CNode> again = Read(first.GetData(), first.GetLength(), options);
  if (!again || !Same(*tree, *again)) std::abort();
  CSerialStream second(0, 0);
  WriteNode(second, *again);
  if (second.GetLength() != first.GetLength() ||
      std::memcmp(second.GetData(), first.GetData(), first.GetLength()) != 0) {
    std::abort();
  }
  return 0;
}
