#pragma once
// The host's side of a kind on the demonstration page: besides its rows (DemoRow.h) and
// its page's code (PageCode.h), a kind's <Name>Demo.inc may say what its designer sets on
// its control, what the host reads of the module's state for its look, how a window of
// its rows is asked for and how its picture is drawn. The kind's files may name its own
// classes (what a designer sets has no language function); the host's own files name
// none. Each is a block after the macro:
//
//   QZ_DEMO_DESIGN(Name, { statements })
//       Run for every control the host makes for a row, over `design` (a CDemoDesign):
//       the block asks the control whether it is its kind and sets what its designer
//       set (a size, options, columns, a mask). Name names the block (unique).
//   QZ_DEMO_READ(Look, { statements })
//       What the host reads of the module's state for a control shown by the look, over
//       `read` (a CDemoReading): the view's common parts and the look's own record
//       (CControlView::pLook, a type of its kind's <Name>DemoView.inc).
//   QZ_DEMO_WINDOW(Look, { statements })
//       A window of a control's rows that the browser asked for (CWindowRequest), over
//       `control` (its element) and `window`: answers why it was refused (empty: taken).
//   QZ_DEMO_PICTURE(Name, { statements })
//       The picture of `control` (its element) as PNG bytes, empty when the block does not
//       draw that control; the blocks are asked in the order of their files, and a control
//       none draws is drawn by its painter at its size.
//   QZ_DEMO_SUPPORT(declarations)
//       Types and functions the kind's blocks (and other kinds' blocks) use, in the
//       namespace every block sees; the supports of every file come before any block.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "standins/httphost/DemoRow.h"
#include "standins/httphost/PageSession.h"

namespace qz {
class CByteBuffer;
class CElement;
class CValue;
}  // namespace qz

namespace qz::httphost {

// A control the host has just made for its row, while the page is designed.
class CDemoDesign {
 public:
  virtual ~CDemoDesign() = default;

  virtual CElement& Made() = 0;
  virtual const CDesignedControl& Row() = 0;
  // The page of the browser test's hostile texts (else a shop's).
  virtual bool Hostile() = 0;
  // Reports a setting that could not be made (the page is not designed whole then).
  virtual void Problem(const std::string& what) = 0;
  // The rows that stand in this one (QZ_DEMO_ROW_IN), in order. Those the block does not
  // make are made afterwards inside the control itself.
  virtual std::vector<const CDesignedControl*> Inside() = 0;
  // Makes the control of a row inside `within` (a container of the control's, or the
  // description element of a page of its own), with its designer's settings: null when
  // it could not be made (a problem is reported).
  virtual CElement* Make(const CDesignedControl& row, CElement& within) = 0;
  // A page of the project that the host keeps (the page an internal page shows), as its
  // designer saved it.
  virtual void KeepPage(const CByteBuffer& saved) = 0;
};

// A control of the open page whose view the host writes.
class CDemoReading {
 public:
  virtual ~CDemoReading() = default;

  virtual CElement& Element() = 0;
  virtual const CDesignedControl& Row() = 0;
  virtual CControlView& View() = 0;
  // A fragment of HTML the module wrote for the control as its property (a pager's or a
  // site map's links), as UTF-8 text.
  virtual std::string Fragment(int32_t property) = 0;
  // The view of a control inside this one as the page shows it (its look's reading): a
  // control its rows hold, read while each row is the current one.
  virtual CControlView ViewOf(CElement& inside) = 0;
};

// Further properties of the read control as text, into its view's tabProperties.
void ReadProperties(CDemoReading& read, std::initializer_list<int32_t> properties);

// The lines of a designed text (split at CR LF).
std::vector<std::string> Lines(const char* text);
// The cells of a designed line (split at tabs).
std::vector<std::string> Cells(const std::string& line);
// A property of an element as UTF-8 text (empty when the element refuses to read it).
std::string ValueText(CElement& element, int32_t property);
// A text as a language value.
CValue Text(const char* utf8);
// A module's refusal of a visitor's use in the page's words, with the error's number;
// `otherwise` when there is no error.
std::string RefusalText(int32_t error, const char* otherwise);

}  // namespace qz::httphost
