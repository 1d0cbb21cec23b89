#pragma once
// A row of the demonstration page: one control of a kind, as its designer placed it,
// and what the browser test does with it. Each kind keeps its rows in its own folder,
// in a file named <Name>Demo.inc under controls/ (the calendar's:
// controls/rich/calendar/CalendarDemo.inc), one QZ_DEMO_ROW(...) a control:
//
//   QZ_DEMO_ROW(type, alias, heading, shown, look,
//               hint,
//               options, caption, shown text, rows,
//               see, use, check)
//
//   type        the kind's catalogue constant (kTypeCalendar)
//   alias       the control's alias on the page
//   heading     the section's title, as a visitor reads it
//   shown       the property that holds what the control shows (kPropValue, or
//               kPropCaption for the kinds without a value): a text posted from the
//               section's fold goes there
//   look        how the host shows it: a look's name (a kind's <Name>DemoLook.inc,
//               DemoLook.h)
//   hint        what a visitor does with it, in a line
//   options     options of a check box or radio button, zones of an image map, panes
//               of a tab control, banner or pane layout (0: none)
//   caption     property 3 of the kinds with a value (nullptr: none)
//   shown text  the shown property's first value (nullptr: none)
//   rows        rows the page's code fills at opening, one per line, cells split by
//               tabs (a table's first line: its column titles, a title led by '#' a
//               number column's; in a tree-view table a line led by '>' is a child of
//               the last line without)
//   see         the browser test: a CSS selector, inside the control's element, of
//               what a visitor sees of it (it must be there and take room)
//   use         the browser test: what a visitor does with mouse and keyboard, steps
//               verb(arguments) whose first argument is a CSS selector inside the
//               control's section, optionally "@fx,fy" (the point at those fractions of
//               its box; its middle otherwise):
//                 click(x) dblclick(x) hover(x)  the mouse at x
//                 type(x, text)                  three clicks select what the field x
//                                                holds, the text replaces it ("\n" a
//                                                new line)
//                 key(name)                      a key: Enter, Tab, ArrowDown...
//                 drag(x, dx, dy)                pressed at x, moved by (dx, dy) pixels,
//                                                released
//                 upload(x, name)                a small file of that name picked in
//                                                the file field x
//   check       the browser test: a script expression, true once the use's effect shows
//               in the control's own section, over `sec` (the section), `s` (its
//               element), `q(selector)` (the first match inside the element),
//               `effect()` (the line under the control: what the page's code said of
//               the use, in words), `message()` (a refusal) and `shown(alias)`
//
// A control that stands in another's rows (a calendar in a looper's rows) is written
// QZ_DEMO_ROW_IN(owner, type, alias, ...): the owner's alias, then the same columns. It
// has no section of its own: its owner shows it in each row, and the owner's row holds
// the browser test's use of both.
//
// Beside its rows, a kind's file holds its page's code (QZ_DEMO_CODE, PageCode.h) and
// what its control is on the host's side (QZ_DEMO_DESIGN, QZ_DEMO_READ, QZ_DEMO_WINDOW,
// QZ_DEMO_PICTURE, QZ_DEMO_SUPPORT: DemoHost.h). The stand-in host's build joins every
// such file (sorted by path) into the page's list; a kind joins the page by its files
// alone.
#include <cstdint>

#include "standins/httphost/PageSession.h"

namespace qz::httphost {

struct CDesignedControl {
  int32_t nType;
  const char* szAlias;
  const char* szHeading;
  int32_t nShown;
  ELook eLook;
  const char* szHint;
  int32_t nOptions;
  const char* szCaption;
  const char* szShown;
  const char* szRows;
  const char* szSee;
  const char* szUse;
  const char* szCheck;
  const char* szOwner;  // the control it stands in (nullptr: the page)
};

}  // namespace qz::httphost
