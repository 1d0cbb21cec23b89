#pragma once
// The demonstration page's HTML as the stand-in host writes it from the controls of a
// visitor's page (RenderPage and HtmlEscape are declared with the host, HttpHost.h), and
// the parts the client asks for again after a post.
#include <string>
#include <string_view>

#include "standins/httphost/PageSession.h"

namespace qz::httphost {

// A part of a control's element that the client asks for again, by the name its look
// gives it (DemoLook.h), as the module holds it now; empty when the look has no such
// part.
std::string LookPart(const CControlView& control, std::string_view part);
// The parts the host serves at addresses of their own: a table's rows (tbody content)
// and a dashboard's widgets on its grid.
inline std::string TableRows(const CControlView& control) { return LookPart(control, "rows"); }
inline std::string DashboardWidgets(const CControlView& control) { return LookPart(control, "widgets"); }
// A control's own element as the module's state gives it (its pictures' addresses those
// of the UTF-8 page: the client asks for it again only for looks without a picture).
std::string ElementHtml(const CControlView& control);

}  // namespace qz::httphost
