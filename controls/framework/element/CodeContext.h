#pragma once
// What controls ask of the host's code context (the execution object a context holder
// keeps): a composite control's own context made inside the enclosing one, and the
// per-user setting store (the dashboard's stored arrangement).
#include <cstdint>
#include <string>

namespace qz {

class CElement;
class CHostObjectHolder;

// The enclosing holder's object makes a child context (0, 4, the parent identifier,
// the host object or null) and `target` attaches it for the owner (the holder takes its
// own reference; the one of the creation is dropped). False, `target` untouched, when
// the enclosing holder holds no object or the host makes no context.
bool AttachChildContext(CHostObjectHolder& target, const CHostObjectHolder& enclosing, uint64_t parentId,
                        void* hostObject, CElement* owner);

// The identifier of the holder's context (what a child is made under); 0 without one.
uint64_t GetContextId(const CHostObjectHolder& holder);

// Tells the holder's context that the page reset its access state, or that its
// composite's initialisation ended; nothing without a context.
void NotifyContextReset(const CHostObjectHolder& holder);
void NotifyContextInitialised(const CHostObjectHolder& holder);

// The setting store's text under the key, wide and as 8 bits; false (both empty)
// without a context, a store or a text under the key.
bool ReadSetting(const CHostObjectHolder& holder, const char16_t* key, std::u16string& text, std::string& narrow);
// Keeps the text under the key for the lifetime; false without a context or a store,
// or when the store refuses it.
bool WriteSetting(const CHostObjectHolder& holder, const char16_t* key, const char16_t* text, int32_t lifetime);

}  // namespace qz
