#pragma once
// IElementSite: what a container control that repeats the controls it holds once per
// row (the table, the looper, the tree-view table) answers about them. The container
// answers it through CElement::GetEventSite; the browser-event helpers and the
// client-state writers find it on the first owner that offers one and reach it through
// the browser services (ResolveEventSite, GetSiteControl, GetRowRecord). The same
// containers answer it through CElement::GetBindingSite: a control whose binding was
// just set is handed to the first owner's site (OnControlBound).
//
// An event kind is a property number: the site names the control that holds the
// element's value of that property row by row (1 the value, 5 the height, 6 the
// width, 11 the background colour...).
#include <cstdint>

namespace qz {

class CElement;

class IElementSite {
 public:
  // The control that holds the element's property `kind` row by row; null when the
  // site names none (the element keeps that property for every row alike).
  virtual CElement* FindKindControl(CElement& element, int32_t kind) = 0;
  // Whether the element is repeated in the site's rows: it lies below the container.
  virtual bool RepeatsElement(CElement& element) = 0;
  // The container that repeats its rows (the list-like control).
  virtual CElement& GetSiteElement() = 0;
  // The row the container is showing the element in at this moment (the row record of
  // a control drawn inside a repeated row); false when it shows it in none.
  virtual bool GetShownRow(CElement& element, int64_t& row) = 0;
  // The control's binding was just set (property 20): the site takes it among the
  // controls of its rows.
  virtual void OnControlBound(CElement& /*control*/) {}

 protected:
  ~IElementSite() = default;
};

}  // namespace qz
