/*
 * Keeps elements waiting between a clone save and its load in a table per thread, keyed by handle.
 * Register adds a reference, Take passes it to the caller, and ForgetSince or the end of the
 * thread releases what was not taken.
 */
#include "controls/framework/element/CloneLinks.h"

#include <map>

#include "controls/framework/element/Element.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"

namespace qz {
namespace {

struct CloneLinkTable {
  std::map<uint32_t, CElement*> entries;
  uint32_t next = 1;

  ~CloneLinkTable() {
    for (auto& entry : entries) entry.second->Release();
  }
};

CloneLinkTable& Links() {
  thread_local CloneLinkTable table;
  return table;
}

}  // namespace

uint32_t CCloneLinks::Register(CElement* element) {
  CloneLinkTable& table = Links();
  uint32_t handle = table.next;
  // Handles wrap past 0 and skip those still waiting.
  while (handle == 0 || table.entries.count(handle)) ++handle;
  table.next = handle + 1;
  // Inserted before the reference is taken, so a failed insertion leaves the count unchanged.
  table.entries.emplace(handle, element);
  element->AddRef();
  return handle;
}

CElement* CCloneLinks::Take(uint32_t handle) {
  CloneLinkTable& table = Links();
  auto found = table.entries.find(handle);
  if (found == table.entries.end()) ThrowModuleError(errors::kErrStreamOverrun, int64_t(handle), int64_t(0));
  CElement* element = found->second;
  table.entries.erase(found);
  return element;
}

uint32_t CCloneLinks::Mark() { return Links().next; }

void CCloneLinks::ForgetSince(uint32_t mark) {
  CloneLinkTable& table = Links();
  for (auto it = table.entries.begin(); it != table.entries.end();) {
    // With mark 5 and next 8, handles 5 to 7 go. After a wrap, with mark 0xFFFFFFFE and next 3,
    // those from the mark up and those below 3 go.
    const bool since = table.next >= mark ? (it->first >= mark && it->first < table.next)
                                          : (it->first >= mark || it->first < table.next);
    if (since) {
      it->second->Release();
      it = table.entries.erase(it);
    } else {
      ++it;
    }
  }
}

uint32_t CCloneLinks::Count() { return static_cast<uint32_t>(Links().entries.size()); }

}  // namespace qz
