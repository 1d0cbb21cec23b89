// A saved named-node collection from arbitrary bytes: the load answers 1 or 0 or
// raises a module error, and leaves a whole tree or an empty one; lookups then
// work on what loaded. The first byte picks the language.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/errors/XError.h"
#include "foundation/nodes/NamedNodeTree.h"

extern "C" int QzFuzz_named_nodes(const uint8_t* data, size_t size) {
  using namespace qz;
  if (size < 1 || size > 0x100000) return 0;
  const int32_t language = data[0] % 4;
  CNamedNodeTree tree;
  tree.SavedData().Write(data + 1, static_cast<uint32_t>(size - 1));
  int loaded = 0;
  try {
    loaded = tree.Load(language);
  } catch (const CXError&) {
    if (tree.RootCount() != 0) std::abort();
    return 0;
  }
  if (loaded == 0 && tree.RootCount() != 0) std::abort();
  for (const char16_t* name : {u"Home", u"ITEM", u"", u"a"}) {
    for (CNamedNode* node = tree.FindByName(name, language); node != nullptr; node = node->NextOfSameName()) {
      (void)node->ConditionCount();
      (void)node->FirstText(language);
    }
  }
  return 0;
}
