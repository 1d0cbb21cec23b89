#pragma once
// The registry's creators of the item kinds: options, panes, banner items, break
// pairs and the indexed elements of list-like controls.
#include <cstdint>

namespace qz {

class CElement;

int32_t CreateTabPane(CElement** out, CElement* parent);            // 49
int32_t CreateCheckBoxOption(CElement** out, CElement* parent);     // 50
int32_t CreateRadioButtonOption(CElement** out, CElement* parent);  // 51
int32_t CreateIndexedElement(CElement** out, CElement* parent);     // 52
int32_t CreateTableRowElement(CElement** out, CElement* parent);    // 53
int32_t CreateOptionElement(CElement** out, CElement* parent);      // 57
int32_t CreateBreakPair(CElement** out, CElement* parent);          // 71
int32_t CreateChildLinkElement(CElement** out, CElement* parent);   // 101
int32_t CreatePopupMenuOption(CElement** out, CElement* parent);    // 105
int32_t CreateBannerItem(CElement** out, CElement* parent);         // 123
int32_t CreateDispPane(CElement** out, CElement* parent);           // 127

}  // namespace qz
