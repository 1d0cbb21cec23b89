/*
 * Turns a rating control into the JavaScript members that describe it in the browser. The kind's
 * query method passes the two member queries, with its lazily created client state, to the shared
 * answering helper and leaves other queries to the base control. The static writer describes the
 * star picture and drawing options, while the state writer gives the value and, when they fit, the
 * tooltips. Both read the control live through a reference, so the control must outlive its state
 * object.
 */
#include "engine/kinds/RatingKind.h"

#include <string>
#include <vector>

#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace {

// The lines of a text separated by CR LF (none for an empty text).
std::vector<std::u16string> TooltipLines(const std::u16string& text) {
  // A trailing CR LF adds an empty last line: "a\r\nb\r\n" gives "a", "b" and "", so three lines,
  // which matters to the star-count test in WriteStateMembers.
  std::vector<std::u16string> lines;
  if (text.empty()) return lines;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(u"\r\n", from);
    lines.push_back(text.substr(from, at == std::u16string::npos ? std::u16string::npos : at - from));
    if (at == std::u16string::npos) break;
    from = at + 2;
  }
  return lines;
}

}  // namespace

CRatingClientState::CRatingClientState(CRatingControl& rating) : CClientState(&rating), m_rating(rating) {}

int32_t CRatingClientState::WriteStaticMembers(bool last, CJsObjectWriter& writer) {
  const int32_t states = m_rating.GetStarImageStateCount();
  // Both divisions are integer and drop remainders. A 300-pixel picture with 3 states gives 100,
  // and with one strip per value and 5 stars, 20.
  int64_t width = m_rating.GetImageWidth() / states;
  if (m_rating.m_bUnePlancheParValeur) width /= m_rating.GetStarCount();
  writer.AddIntegerMember("m_nNbEtoileMin", false, m_rating.GetMinimumStars());
  writer.AddIntegerMember("m_nNbEtoileMax", false, m_rating.GetStarCount());
  writer.AddIntegerMember("m_eGranulariteValeur", false, m_rating.GetGranularity());
  writer.AddMemberName("m_oTailleUneEtoile");
  writer.AppendByte('{');
  writer.AddIntegerMember("m_nX", false, width);
  writer.AddIntegerMember("m_nY", true, m_rating.GetImageHeight());
  // The nested object is closed by hand: m_nY is flagged last, so the comma before the next member
  // must come from here.
  writer.AppendText("},");
  writer.AddIntegerMember("m_nNbEtatsImageEtoile", false, states);
  writer.AddIntegerMember("m_bUnePlancheParValeur", false, m_rating.m_bUnePlancheParValeur);
  writer.AddIntegerMember("m_bDessinValeurPrevAvec0", last, m_rating.m_bDessinValeurPrevAvec0);
  return 1;
}

int32_t CRatingClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  const std::vector<std::u16string> lines = TooltipLines(m_rating.GetText2());
  // Tooltips are written all or none: 4 lines for 5 stars leave out the whole array, since
  // position alone ties a line to its star.
  if (!lines.empty() && lines.size() == size_t(m_rating.GetStarCount())) {
    writer.AddMemberName("m_tabBulles");
    writer.AppendByte('[');
    for (size_t i = 0; i < lines.size(); ++i) {
      writer.AppendByte('{');
      writer.AddWideStringMember("m_sBulle", true, kJsEscaped, lines[i].c_str());
      writer.AppendByte('}');
      if (i + 1 < lines.size()) writer.AppendByte(',');
    }
    writer.AppendText("],");
  }
  writer.AddRealMember("m_dValeur", last, m_rating.GetRating());
  return 1;
}

int32_t CRatingKind::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  if (kind == kQueryStaticMembers || kind == kQueryStateMembers) {
    return AnswerFromClientState(GetClientState(), kind, answer);
  }
  return CRatingControl::QueryInfo(query, answer);
}

// Row 85 of the kind catalogue.
int32_t CreateRating(CElement** out, CElement* parent) { return CreateKind<CRatingKind>(out, parent); }

}  // namespace qz
