#pragma once
// The page's code of the demonstration page, as a kind declares it beside its rows. A
// kind's <Name>Demo.inc (DemoRow.h) may hold, besides its QZ_DEMO_ROW lines, the code
// its control runs on the page:
//
//   QZ_DEMO_CODE(alias, moment, { statements })
//
//   alias      the control's alias, bare (CAPTCHA_Code)
//   moment     Open: when the page opens (after its description loaded); Value: a
//              visitor's use posted a value, which the code takes in place of the
//              control (its handler); Files: a visitor's use posted files, which the
//              code takes (a control without such code takes none); Use: after a visitor's use of the control
//              reached it; Arrive: the visitor arrived at a page of the site; Event: the
//              module runs the control's event code
//   statements C++ over `code` (a CPageCode) alone: the language's functions the
//              control's code calls, through the module's function table as the host's
//              virtual machine calls them (Call), what the page then shows at the control
//              (Show, Refuse), and what the host knows of the use and of its project
//
// The code reaches the module through its function table and the properties of its
// controls (their facades' property road), as a real page's code does. Where the
// language has no function for what the page does (an organizer's appointments made at
// opening), the kind's own file may name its own class. A control without code of a
// moment runs the page's default: at a use, the read-back static shows what the control
// holds now.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "standins/httphost/PageSession.h"

namespace qz {
class CElement;
}  // namespace qz

namespace qz::httphost {

// An argument of a language function as the virtual machine hands it over: a control
// (the element the function works on), a text or an integer.
class CCodeArgument {
 public:
  CCodeArgument(CElement* control) : m_eKind(EKind::kControl), m_pControl(control) {}  // NOLINT: as written in calls
  CCodeArgument(const char* utf8) : m_eKind(EKind::kString), m_sText(utf8 ? utf8 : "") {}  // NOLINT
  CCodeArgument(const std::string& utf8) : m_eKind(EKind::kString), m_sText(utf8) {}       // NOLINT
  CCodeArgument(int32_t number) : m_eKind(EKind::kInteger), m_nInteger(number) {}          // NOLINT

  enum class EKind { kControl, kString, kInteger };
  EKind Kind() const { return m_eKind; }
  CElement* Control() const { return m_pControl; }
  const std::string& Text() const { return m_sText; }
  int32_t Integer() const { return m_nInteger; }

 private:
  EKind m_eKind;
  CElement* m_pControl = nullptr;
  std::string m_sText;
  int32_t m_nInteger = 0;
};

// What a function answered: its result (an integer or a boolean in nInteger, a text in
// sText) and the error it recorded (0: none).
struct CCodeAnswer {
  int64_t nInteger = 0;
  std::string sText;
  int32_t nError = 0;
  bool Failed() const { return nError != 0; }
};

// A page of the project's site map: its name and title as the site map gives them.
struct CSitePage {
  std::string sName;
  std::string sTitle;
};

// A date the page shows (YYYYMMDD, or YYYYMMDDHHMM with its time) as the page's language
// writes it: "5 March 2024", "6 March 2024, 14:00"; another text as it is.
std::string DateText(const std::string& date);

class CPageCode {
 public:
  virtual ~CPageCode() = default;

  // The control whose code runs, and another control of the page by alias (null: none).
  virtual CElement* Control() = 0;
  virtual CElement* Control(const char* alias) = 0;
  // An element of a control by its index, as the language indexes it (a check box's
  // options, from 1; null: none).
  virtual CElement* Item(CElement* control, int32_t index) = 0;
  // The page itself.
  virtual CElement& Page() = 0;
  // What the visitor's use posted: the value, and with a tree view's value the node its
  // browser selected (its path, levels joined by a tab; empty: none); the files.
  virtual const std::string& Value() = 0;
  // The browser event the value goes with (an agenda's move, a calendar's day; -1: none).
  virtual int32_t PostedEvent() = 0;
  // Hands the posted value (with its event) to the control as the host does when no code
  // takes it: nError is the module's error when the control refused it (-1: refused
  // without one; 0: taken), sText why, in the page's words.
  virtual CCodeAnswer Take() = 0;
  virtual const std::string& Selection() = 0;
  virtual const std::vector<CPostedFile>& Files() = 0;
  // The rows its designer wrote for the control, one a line (DemoRow.h).
  virtual std::vector<std::string> Lines() = 0;
  // The page of the browser test's hostile texts (else a shop's).
  virtual bool Hostile() = 0;

  // Calls form `form` of language function `number` through the module's function table.
  virtual CCodeAnswer Call(uint32_t number, uint32_t form, std::initializer_list<CCodeArgument> arguments) = 0;
  // A property of a control read or written as text (the properties' road).
  virtual std::string Read(CElement* control, int32_t property) = 0;
  virtual bool Write(CElement* control, int32_t property, const std::string& text) = 0;
  // The control's browser event handed to its handler as its browser does (with the
  // posted value it goes with): why the control refused it (empty: taken).
  virtual std::string Event(int32_t event) = 0;
  virtual std::string Event(int32_t event, const std::string& value) = 0;
  // A posted file kept by the host with the request, as its part arrived (false: not kept).
  virtual bool Keep(const CPostedFile& file) = 0;

  // What the page shows at the control after the use, in its own words; and the
  // refusal of the use, shown there the same way (the page keeps working).
  virtual void Show(const std::string& text) = 0;
  virtual void Refuse(const std::string& text) = 0;

  // Whether the site holds a picture of that name, one the page may show (a plain file
  // name of the site's folder).
  virtual bool IsSitePicture(const std::string& name) = 0;

  // The project's site map, as the host delivers it: its pages depth first, each with
  // the way down to it from the top (the page last).
  virtual std::vector<std::vector<CSitePage>> SitePages() = 0;
  // The way to the page the visitor is on now, and the page the visitor goes to (its
  // way becomes the current one).
  virtual const std::vector<CSitePage>& CurrentWay() = 0;
  virtual void GoTo(const std::vector<CSitePage>& way) = 0;
};

}  // namespace qz::httphost
