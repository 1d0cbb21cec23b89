// The feature-switch block on arbitrary bytes: a block that reads completely replaces
// the switches of a list and of a set, and saving them gives the 28 bytes of the words
// read; any other block changes nothing. Nothing may crash, hang or read outside the
// data.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/FeatureSwitches.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"

extern "C" int QzFuzz_feature_switches(const uint8_t* data, size_t size) {
  using namespace qz;
  if (size > 4096) return 0;
  uint32_t words[2] = {0x12345678u, 0x9ABCDEF0u};
  CXError error;
  const bool read = ReadSwitchBlock(data, static_cast<uint32_t>(size), words, &error);
  if (!read && (words[0] != 0x12345678u || words[1] != 0x9ABCDEF0u)) std::abort();
  // A refused block says why with a numbered error (an empty one has nothing to say);
  // a block that reads records none.
  const int32_t id = error.GetId();
  if (read && !error.IsCleared()) std::abort();
  if (!read && size > 0 && id != 310011 && id != 310014 && id != 310084) std::abort();

  CRefBuffer buffer;
  if (size > 0 && buffer.AssignBinary(data, static_cast<int32_t>(size)) != 0) return 0;
  // A list of switch 0 (with its children) and switch 20 (with its children).
  CVmObjectList* list = CVmObjectList::CreateSelfOwned();
  list->AddSwitch(0);
  list->AddSwitch(20);
  list->Load(&buffer);
  CRefBuffer saved;
  list->Save(&saved);
  if (saved.GetLength() != static_cast<int32_t>(kSwitchBlockSize)) std::abort();
  list->Release();
  // The set's words are exactly those read, and save back to the same words.
  auto* set = new CVmObjectListSet();
  set->Load(&buffer);
  if (read && (set->Words()[0] != words[0] || set->Words()[1] != words[1])) std::abort();
  if (!read && (set->Words()[0] != 0xFFFFFFFFu || set->Words()[1] != 0xFFFFFFFFu)) std::abort();
  CRefBuffer setSaved;
  set->Save(&setSaved);
  uint32_t again[2] = {0, 0};
  if (!ReadSwitchBlock(setSaved.GetBytes(), static_cast<uint32_t>(setSaved.GetLength()), again) ||
      again[0] != set->Words()[0] || again[1] != set->Words()[1]) {
    std::abort();
  }
  set->Release();
  return 0;
}
