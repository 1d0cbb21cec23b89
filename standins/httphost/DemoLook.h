#pragma once
// How the demonstration page shows a control: its look. Each look lives with the kind
// it was made for, in a file named <Name>DemoLook.inc in the kind's folder under
// controls/ (beside its <Name>Demo.inc), and a row of any kind names the look it is
// shown by (DemoRow.h). One look a block:
//
//   QZ_DEMO_LOOK(Name, flags, "css") {
//     ... return the control's element as HTML, from `control` (a CControlView) and
//     `page` (a CLookPage) ...
//   }
//
//   Name   the look's name: ELook::kName, and the look column of the rows
//   flags  kLookPlain, or kLookRefreshed (the client asks for the element again after
//          each answer: the look shows more of the module's state than the answered
//          properties), kLookAcross (the controls it holds stand side by side) and
//          kLookImage (its value names a picture)
//   css    the look's style rules, added to the page's style sheet once
//
// A part of a look's element that the client asks for again after a use (a table's rows,
// a dashboard's widgets) is a block of its own, named by the look and the part:
//
//   QZ_DEMO_LOOK_PART(Name, part) {
//     ... return the part as HTML, from `control` ...
//   }
//
// What the look shows beyond the view's common parts is its record (a type of its
// kind's <Name>DemoView.inc), read by the look's reading (DemoHost.h): RecordOf<Type>(control).
//
// A look writes every text through the helpers below (escaped by its context); only
// markup the module itself wrote (and escaped) goes in as it is. The stand-in host's
// build joins every such file (sorted by path): a kind with a look of its own touches
// no file of the host.
#include <cstdint>
#include <string>

#include "standins/httphost/PageSession.h"

namespace qz::httphost {

enum ELookFlags : uint32_t {
  kLookPlain = 0,
  kLookRefreshed = 1,
  kLookAcross = 2,
  kLookImage = 4,  // the control's value names a picture: the module's resolved image when empty
};

// The flags of a look.
uint32_t LookFlags(ELook look);

// What a look knows of the page it is written into.
struct CLookPage {
  std::string sCharset;  // the page's charset name in addresses ("utf-8", "iso-8859-1")
};

// A text escaped for HTML text and attribute values (& < > " ').
std::string HtmlEscape(const std::string& text);

namespace look {

// ` name="value"`, the value escaped.
std::string Attribute(const char* name, const std::string& value);
// The slot of a property the client fills with the module's answers, as text.
std::string Slot(const char* tag, int32_t property, const std::string& text, const std::string& more = {});
// A site file's address ("/site/<name>") when the text names a plain file of the site
// folder (letters, digits, '-', '_' and '.', not led by '.'); empty otherwise.
std::string SiteAddress(const std::string& name);
// A further property of the control as text (`otherwise` when it has none).
std::string Property(const CControlView& control, int32_t property, const std::string& otherwise);
// A boolean value as the module's text gives it.
bool IsTrue(const std::string& text);
// An address a link may lead to: http, https or the site's own (starting with one '/'),
// made of the characters an address holds.
bool IsWebAddress(const std::string& text);
// The address of the picture the module draws for the control.
std::string PictureAddress(const CControlView& control, const CLookPage& page);
// The look's record of the control (an empty one when its reading made none).
template <class Look>
const Look& RecordOf(const CControlView& control) {
  static const Look kNone;
  const Look* data = control.LookData<Look>();
  return data ? *data : kNone;
}

}  // namespace look

}  // namespace qz::httphost
