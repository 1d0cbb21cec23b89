#pragma once
// The links between an element saved for a clone copy and the element loaded from
// those bytes. The saved bytes never hold an in-memory reference: a save with the
// clone-copy bit registers the element here (one reference taken) and writes the
// handle it gets; the paired load takes the element back by its handle, which
// removes the entry. A handle that is unknown (never given, already taken or
// forgotten) is refused with 310011.
//
// The table belongs to the thread: a clone copy saves and loads on the thread
// serving the request, and one thread's entries never meet another's.
#include <cstdint>

namespace qz {

class CElement;

class CCloneLinks {
 public:
  // Registers the element (one reference taken); answers its handle (never 0).
  static uint32_t Register(CElement* element);
  // The element of the handle, with the reference the table held, and the entry
  // removed; raises 310011 when the handle is unknown.
  static CElement* Take(uint32_t handle);
  // The handle the next Register will answer: a mark for ForgetSince.
  static uint32_t Mark();
  // Releases the entries registered since the mark that no load took.
  static void ForgetSince(uint32_t mark);
  // The number of entries waiting.
  static uint32_t Count();
};

}  // namespace qz
