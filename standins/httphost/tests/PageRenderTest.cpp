// What the page's code said at a control after its last use is shown at the control, as
// text: its effect under the control, a refusal as the control's message; the element
// the client asks for again carries it, hidden, for the client to show.
#include <gtest/gtest.h>

#include <string>

#include "standins/httphost/HttpHost.h"
#include "standins/httphost/PageRender.h"
#include "standins/httphost/PageSession.h"

namespace qz::httphost {
namespace {

CControlView Said(const std::string& text, bool refused) {
  CControlView control;
  control.sAlias = "SAI_Nom";
  control.sHeading = "Edit";
  control.eLook = ELook::kTextInput;
  control.sAnswered = text;
  control.bRefused = refused;
  return control;
}

TEST(PageRenderTest, WhatThePageSaidIsShownAtTheControlAsText) {
  const struct {
    bool refused;
    const char* message;
    const char* effect;
  } cases[] = {
      {false, "<p class=\"qz-message\" role=\"status\"></p>",
       "<p class=\"qz-effect\" role=\"status\">Pris &lt;b&gt; &amp; gard\xC3\xA9</p>"},
      {true, "<p class=\"qz-message\" role=\"status\">Pris &lt;b&gt; &amp; gard\xC3\xA9</p>",
       "<p class=\"qz-effect\" role=\"status\"></p>"},
  };
  for (const auto& c : cases) {
    const CControlView control = Said("Pris <b> & gard\xC3\xA9", c.refused);
    const std::string page = RenderPage({control}, ECharset::kUtf8, nullptr);
    EXPECT_NE(page.find(c.message), std::string::npos) << c.refused;
    EXPECT_NE(page.find(c.effect), std::string::npos) << c.refused;
    EXPECT_NE(ElementHtml(control).find(std::string("<p class=\"qz-said\" hidden data-refused=\"") +
                                        (c.refused ? "1" : "0") + "\">Pris &lt;b&gt; &amp; gard\xC3\xA9</p>"),
              std::string::npos);
  }
  // Nothing said: nothing shown, nothing carried.
  const CControlView silent = Said("", false);
  EXPECT_EQ(ElementHtml(silent).find("qz-said"), std::string::npos);
  EXPECT_NE(RenderPage({silent}, ECharset::kUtf8, nullptr).find("<p class=\"qz-effect\" role=\"status\"></p>"),
            std::string::npos);
}

}  // namespace
}  // namespace qz::httphost
