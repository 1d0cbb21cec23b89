#pragma once
// What the saved-state tests of the page share: states saved without copies, values,
// changes that may refuse, and the browser's ways into a control.
#include <cstdint>
#include <vector>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/page/Page.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz::test::saved_state_support {

using Bytes = std::vector<uint8_t>;

// The page's state as its save writes it (copying the bytes of unchanged controls).
inline Bytes Saved(CPage& page) {
  CByteBuffer buffer;
  page.SaveToBuffer(buffer);
  return {buffer.GetData(), buffer.GetData() + buffer.GetSize()};
}

// The state as a save that copies nothing writes it.
inline Bytes SavedFresh(CPage& page) {
  ForgetAllKeptStates();
  return Saved(page);
}

inline CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

inline CValue Int(int32_t number) {
  CValue value;
  value.SetInt(number);
  return value;
}

// Runs a change that may refuse (a property a kind does not have, a value it refuses):
// what matters is the state it leaves. Answers whether it ran to its end.
template <class Change>
bool Try(Change change) {
  try {
    change();
    return true;
  } catch (...) {
    return false;
  }
}

// The browser's ways into a control: a posted value and the common events.
inline void PostTo(CElement& element, const char* text) {
  CIfacePtr<CElementFacade> facade(element.GetFacade());
  auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
  if (!handler) return;
  CXError error;
  (void)handler->ParsePostedValue(text, &error);
  CValue data = Int(1);
  (void)handler->HandlePosted(0, &data, &error);
  handler->Release();  // the facade hands out one reference
}

// Two controls of the kind added to the page, "CHANGED" and "SIBLING": answers the
// first (the page holds it), or null when the kind makes no control.
inline CElement* AddChangedAndSibling(CPage& page, int32_t type) {
  CElement* made = nullptr;
  Try([&] { (void)CreateControl(type, &page, false, made); });
  if (!made) return nullptr;
  CElementRef owned(made);
  if (!made->AsControl()) return nullptr;
  made->SetName(u"CHANGED");
  page.AddChild(made, true);
  CElement* sibling = nullptr;
  Try([&] { (void)CreateControl(type, &page, false, sibling); });
  if (sibling) {
    sibling->SetName(u"SIBLING");
    page.AddChild(sibling, true);
    sibling->Release();
  }
  return made;
}

}  // namespace qz::test::saved_state_support
