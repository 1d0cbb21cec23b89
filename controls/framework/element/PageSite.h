#pragma once
// What an element needs of its page. The page control implements it; an element
// reaches it through GetPage.
#include <cstdint>

namespace qz {

class CElement;
class CHostObjectHolder;
class CElementFacade;

// A property change recorded for the browser: the property and five further words
// (-1 when unused).
struct CPropertyChange {
  int32_t nProperty;
  int32_t anWords[5];
};

class IPageSite {
 public:
  // The page's flags word (bit 0: warnings stay warnings; bit 3; bit 12: an object was
  // attached to an element).
  virtual uint32_t GetFlagsWord() = 0;
  virtual void SetFlagsBits(uint32_t bits) = 0;
  // The tracking state of the current request (1 or 2: property changes are recorded).
  virtual int32_t GetRunMode() = 0;
  // Records a change of the element for the browser.
  virtual void RecordPropertyChange(CElement* element, const CPropertyChange& change) = 0;
  // The product generation of the page's description.
  virtual int32_t GetCreatorVersion() = 0;
  // The page's own context holder.
  virtual CHostObjectHolder* GetPageHolder() = 0;
  // The page as an element.
  virtual CElement* GetPageElement() = 0;

 protected:
  ~IPageSite() = default;
};

}  // namespace qz
