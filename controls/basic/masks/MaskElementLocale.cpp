// How a mask takes the regional conventions of the element that shows it: the
// element's locale (its own, else its page's) and that locale's code page. The element
// side is the framework's; it knows nothing of the masks.
#include "controls/basic/masks/InputMask.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/VisualElement.h"
#include "controls/framework/element/HostLocale.h"

namespace qz {

namespace {

// Added to the caller's flags: the locale comes from an element.
constexpr uint32_t kMaskLocaleFromElement = 4;

}  // namespace

void CVisualElement::ApplyLocale(CInputMask& format, uint32_t flags) {
  struct CMaskLocaleHold {
    IHostLocale* pLocale;
    ~CMaskLocaleHold() {
      if (pLocale) pLocale->Release();
    }
  } locale{GetLocale()};
  format.SetLocale(locale.pLocale, flags | kMaskLocaleFromElement, static_cast<int32_t>(LocaleCodePage(locale.pLocale)));
}

}  // namespace qz
