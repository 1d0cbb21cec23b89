#pragma once
// The demonstration page's HTML as the stand-in host writes it from the controls of a
// visitor's page (RenderPage and HtmlEscape are declared with the host, HttpHost.h), and
// the parts the client asks for again after a post.
#include <string>

#include "standins/httphost/PageSession.h"

namespace qz::httphost {

// A table's rows (tbody content) as the module holds them now.
std::string TableRows(const CControlView& control);
// A control's own element as the module's state gives it (its pictures' addresses those
// of the UTF-8 page: the client asks for it again only for looks without a picture).
std::string ElementHtml(const CControlView& control);
// A dashboard's widgets on its grid as the module holds them now.
std::string DashboardWidgets(const CControlView& control);

}  // namespace qz::httphost
