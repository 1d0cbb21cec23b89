#pragma once
// What the kinds' tests of posted numbers share: the loose forms of a number, and a
// text posted to a control the way the host posts it.
#include <gtest/gtest.h>

#include <cstdint>

#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/control/VisualElement.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/PropertyList.h"
#include "engine/PageEngine.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"

namespace qz::test {

// Texts a browser may post that write no number a control takes: an exponent, a
// fraction, a sign where none goes, a number past 32 bits, a blank, a '+'.
inline constexpr const char* kLooseNumbers[] = {"1e308", "1.9", "-1", "2147483648", " 1", "+1"};

// A text posted to an element as the host posts it: its facade's handler reads it; when
// an event goes with the post (event >= 0) and the handler refused nothing, the event
// runs with `data`; without event, what the handler leaves becomes the element's value.
// Answers the error the handler or the event recorded (0: none).
inline int32_t PostAsHost(CElement* element, const char* text, int32_t event = -1, CValue* data = nullptr) {
  // The page's initialization gave the control its helpers.
  if (auto* visual = dynamic_cast<CVisualElement*>(element); visual && !visual->GetEventHelper()) {
    visual->CreateHelpers(0);
  }
  CIfacePtr<CElementFacade> facade(element->GetFacade());
  auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
  EXPECT_NE(handler, nullptr);
  if (!handler) return -1;
  CXError error;
  const char* left = text ? handler->ParsePostedValue(text, &error) : nullptr;
  if (event >= 0 && error.IsCleared()) (void)handler->HandlePosted(event, data, &error);
  handler->Release();
  if (event < 0 && left && error.IsCleared()) {
    (void)GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), kPropValue, TextValue(left));
  }
  return error.GetId();
}

}  // namespace qz::test
