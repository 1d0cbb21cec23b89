/*
 * Turns a video control's sources, tracks and options into what the browser needs to play them. A
 * query reaches the client state, which first classifies the sources and picks one player for them
 * all, then writes the HTML for that player and, for the description, wraps it in a JSON object
 * with the same facts. The source list is rebuilt from the control for each answer, so a change to
 * the control shows in the next one. The player number steers both outputs, which is why one list
 * is passed through both steps.
 */
#include "engine/kinds/VideoKind.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string_view>

#include "engine/host/Languages.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/browser/HtmlWriters.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The extension must be spelled in lower case here: only the address's side is lowered before the
// comparison.
struct CMediaKindRow {
  const char* pszExtension;
  int32_t nKind;
  const char* pszMime;
  bool bAudio;
};

// Media kinds by file extension (compared without regard to case).
constexpr CMediaKindRow kMediaKinds[] = {
    {"wmv", 0, "video/x-ms-wmv", false},  {"wvx", 0, "video/x-ms-wvx", false},   {"wma", 0, "audio/x-ms-wma", true},
    {"wax", 0, "audio/x-ms-wax", true},   {"asf", 0, "video/x-ms-asf", false},   {"asx", 0, "video/x-ms-asf", false},
    {"avi", 0, "video/x-msvideo", false}, {"wav", 0, "audio/x-wav", true},       {"flv", 1, "video/x-flv", false},
    {"mp4", 2, "video/mp4", false},       {"mpg", 3, "video/mpeg", false},       {"mpeg", 3, "video/mpeg", false},
    {"mp3", 3, "audio/mpeg", true},       {"mov", 4, "video/quicktime", false},  {"aiff", 4, "audio/x-aiff", true},
    {"ogg", 5, "audio/ogg", true},        {"ogm", 5, "video/ogg", false},        {"oga", 5, "audio/ogg", true},
    {"ogv", 5, "video/ogg", false},       {"mkv", 6, "video/x-matroska", false}, {"webm", 9, "video/webm", false},
};

// Indexed by a track's nKind. The bound 5 is repeated where the HTML and the JSON are written, so
// a new entry means changing both.
constexpr const char* kTrackKinds[] = {"subtitles", "captions", "descriptions", "chapters", "metadata"};

// One row per controls mode, 0 to 2, in the two spellings the plug-ins take: a word for uiMode,
// true or false for controller.
struct CControlsMode {
  const char* pszInterface;
  const char* pszController;
};
constexpr CControlsMode kControlsModes[] = {{"none", "false"}, {"mini", "true"}, {"full", "true"}};

// Embed parameters the module writes itself: the address's own are not repeated.
constexpr const char* kOwnEmbedParameters[] = {"enablejsapi=", "origin=", "autoplay=", "controls=",
                                               "fs=",          "loop=",   "playlist="};

// These numbers also leave for the browser as ePlayerDefaut, so they can't be renumbered on this
// side alone.
constexpr int32_t kPlayerNone = 1;
constexpr int32_t kPlayerQuickTime = 4;
constexpr int32_t kPlayerVideo = 5;
constexpr int32_t kPlayerAudio = 7;

// The prefix must already be lower case, since only the text is lowered. The cast to unsigned char
// matters: std::tolower is undefined for negative values other than EOF.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ValueUtf8(const CValue& value) {
  // The conversion needs objects it may write to, so the caller's value is copied; the text is
  // turned into UTF-8 while both locals still live.
  CValue copy(value);
  CValue scratch;
  const char16_t* text = CValue::GetTextViaCopy(copy, scratch);
  return platform::Utf16ToUtf8(text ? text : u"");
}

std::string ResolvedUtf8(CVideoControl& video, const std::u16string& url) {
  CRefString resolved;
  ResolveMediaUrl(&video, url.c_str(), resolved);
  return platform::Utf16ToUtf8(resolved.GetText());
}

std::string ControlsMode(int32_t mode, bool controller) {
  // A mode outside 0 to 2 takes row 1, so mode 7 gives "mini" or "true".
  const CControlsMode& row = kControlsModes[mode >= 0 && mode <= 2 ? mode : 1];
  return controller ? row.pszController : row.pszInterface;
}

}  // namespace

// Classifies the sources in order while counting the audio, service and non-empty ones, then
// chooses the player from those counts. The control decides for a single source; a longer list
// keeps the default player 5 unless all its non-empty sources belong to the video service.
CVideoMediaList CVideoMediaList::Build(CVideoControl& video) {
  CVideoMediaList media;
  int32_t audio = 0;
  int32_t service = 0;
  int32_t nonEmpty = 0;
  for (const std::u16string& url : video.GetSources()) {
    CVideoSource source;
    std::u16string slashed = url;
    // Backslashes become slashes before the address is resolved; the identifier is searched in the
    // address as the control gave it.
    std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
    source.sUrl = ResolvedUtf8(video, slashed);
    // An address that resolves to one character or none counts as empty. It is still added to the
    // list, with the default kind 7 and MIME type.
    if (source.sUrl.size() > 1) {
      ++nonEmpty;
      if (ExtractVideoId(url, &source.sVideoId, &source.sParameters)) {
        source.nKind = kVideoServiceFormat;
        source.pszMime = "";
        ++service;
      } else {
        // The extension is what follows the last dot: "Clip.MP4" gives "mp4", so kind 2 and
        // video/mp4. Without a dot, or with an extension not in the table, the source keeps its
        // defaults.
        const size_t dot = source.sUrl.rfind('.');
        const std::string extension = dot == std::string::npos ? std::string() : Lower(source.sUrl.substr(dot + 1));
        for (const CMediaKindRow& row : kMediaKinds) {
          if (extension == row.pszExtension) {
            source.nKind = row.nKind;
            source.pszMime = row.pszMime;
            source.bAudio = row.bAudio;
            audio += row.bAudio ? 1 : 0;
            break;
          }
        }
      }
    }
    media.aSources.push_back(std::move(source));
  }
  // With no source at all the control is asked about kind 7, the kind of an unrecognised source.
  // For longer lists, two service videos and an empty address give 2 of 2, hence the service
  // player; a service video beside an mp4 gives 1 of 2 and stays with player 5.
  if (media.aSources.size() < 2) {
    media.nPlayerKind = video.GetPlayerKind(media.aSources.empty() ? 7 : media.aSources.front().nKind);
  } else if (nonEmpty > 0 && service == nonEmpty) {
    media.nPlayerKind = kVideoServicePlayer;
  }
  // Audio is compared with the whole list, empty addresses included: mp3 and ogg give 2 of 2 and
  // move from player 5 to 7, mp3 and mp4 give 1 of 2 and stay. Another player already chosen is
  // left alone.
  if (!media.aSources.empty() && audio == static_cast<int32_t>(media.aSources.size()) &&
      media.nPlayerKind == kPlayerVideo) {
    media.nPlayerKind = kPlayerAudio;
  }
  return media;
}

// Keeps a reference to the video. CVideoKind owns this state as a member, so it is destroyed
// before the control it refers to.
CVideoClientState::CVideoClientState(CVideoControl& video) : CClientState(&video), m_video(video) {}

// Needs at least one source, as it reads the first unconditionally; the caller checks. With full
// screen allowed, visible controls, looping on and identifiers A and B, the address ends in
// "A?enablejsapi=1&loop=1&playlist=A,B".
std::string CVideoClientState::EmbedUrl(const CVideoMediaList& media) {
  const CVideoSource& first = media.aSources.front();
  std::string url = std::string(kVideoEmbedAddress) + first.sVideoId + "?enablejsapi=1";
  if (m_video.HasOption(kVideoAutoStart)) url += "&autoplay=1";
  if (m_video.m_nControlsMode == 0) url += "&controls=0";
  if (!m_video.HasOption(kVideoFullScreen)) url += "&fs=0";
  std::string playlist;
  if (m_video.HasOption(kVideoLoop)) {
    url += "&loop=1";
    // Looping puts the first video in the playlist too, so a single video A still gets
    // "&loop=1&playlist=A".
    playlist = first.sVideoId;
  }
  for (size_t i = 1; i < media.aSources.size(); ++i) {
    // Sources without an identifier are skipped, which keeps empty items out of the comma list.
    if (media.aSources[i].sVideoId.empty()) continue;
    if (!playlist.empty()) playlist += ',';
    playlist += media.aSources[i].sVideoId;
  }
  if (!playlist.empty()) url += "&playlist=" + playlist;
  std::string_view rest = first.sParameters;
  // Carries over the address's own parameters, one piece between ampersands at a time.
  // "start=30&Loop=1&&rel=0" adds "&start=30&rel=0": the loop setting comes from the control's
  // option instead, and the empty piece is dropped.
  while (!rest.empty()) {
    const size_t end = rest.find('&');
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (part.empty()) continue;
    bool own = false;
    // The names end in "=", so a longer name such as "fsx=1" is not mistaken for "fs=".
    for (const char* name : kOwnEmbedParameters) own = own || StartsWithNoCase(part, name);
    if (!own) url.append("&").append(part);
  }
  return url;
}

// Writes one of three shapes: an iframe for the service, a video or audio element, or a plug-in
// object for the remaining players. All but the iframe are wrapped in noscript. Player 1 gives an
// empty text.
std::string CVideoClientState::WritePlayerHtml(const CVideoMediaList& media) {
  const int32_t player = media.nPlayerKind;
  if (player == kPlayerNone) return {};
  CRefBuffer html;
  const std::string width = std::to_string(m_video.GetWidth());
  const std::string height = std::to_string(m_video.GetHeight());
  const char* alias = m_video.GetAlias();
  // Stands in for the first source when the list is empty, so the object branch writes an empty
  // address and the default MIME type. It must live as long as the reference taken below.
  const CVideoSource fallback;
  const CVideoSource& first = media.aSources.empty() ? fallback : media.aSources.front();
  const auto param = [&html](const char* name, const std::string& value) {
    AppendOpenTag(html, "param");
    AppendAttribute(html, "name", name);
    AppendAttribute(html, "value", value.c_str());
    RequireRefOk(html.AppendText(" />"));
  };
  const char* element = "object";
  if (player == kVideoServicePlayer) {
    element = "iframe";
    AppendOpenTag(html, "iframe");
    AppendAttribute(html, "id", (std::string(alias) + "_YT").c_str());
    AppendRawAttribute(html, "type", "text/html");
    AppendRawAttribute(html, "width", "100%");
    AppendRawAttribute(html, "height", "100%");
    // EmbedUrl reads the first source, so an empty list has to be caught here.
    AppendAttribute(html, "src", media.aSources.empty() ? "" : EmbedUrl(media).c_str());
    AppendRawAttribute(html, "frameborder", "0");
    RequireRefOk(html.AppendChar('>'));
  } else if (player == kPlayerVideo || player == kPlayerAudio) {
    element = player == kPlayerVideo ? "video" : "audio";
    AppendNoscriptTag(html);
    AppendOpenTag(html, element);
    AppendRawAttribute(html, "preload", "metadata");
    if (m_video.HasOption(kVideoAutoStart)) AppendRawAttribute(html, "autoplay", "autoplay");
    if (m_video.HasOption(kVideoLoop)) AppendRawAttribute(html, "loop", "loop");
    if (m_video.m_nControlsMode != 0) AppendRawAttribute(html, "controls", "controls");
    AppendRawAttribute(html, "width", width.c_str());
    AppendRawAttribute(html, "height", height.c_str());
    AppendAttribute(html, "id", alias);
    RequireRefOk(html.AppendChar('>'));
    // Browsers try source elements in document order, so the control's order is the order of
    // preference.
    for (const CVideoSource& source : media.aSources) {
      AppendOpenTag(html, "source");
      AppendAttribute(html, "src", source.sUrl.c_str());
      AppendAttribute(html, "type", source.pszMime);
      RequireRefOk(html.AppendText(" />"));
    }
    const auto& tracks = m_video.GetTracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
      const CVideoTrack& track = tracks[i];
      AppendOpenTag(html, "track");
      // A track kind outside 0 to 4 is written as "subtitles"; WriteDescription applies the same
      // fallback.
      AppendRawAttribute(html, "kind", kTrackKinds[track.nKind >= 0 && track.nKind < 5 ? track.nKind : 0]);
      const std::string language = platform::Utf16ToUtf8(LanguageCodeOfNumber(track.nLanguage));
      if (!language.empty()) AppendAttribute(html, "srclang", language.c_str());
      AppendAttribute(html, "src", ResolvedUtf8(m_video, track.sSource).c_str());
      if (!track.sLabel.empty()) AppendAttribute(html, "label", platform::Utf16ToUtf8(track.sLabel).c_str());
      // The default track is matched by position, so an index outside the list marks none.
      if (static_cast<int32_t>(i) == m_video.GetDefaultTrack()) AppendRawAttribute(html, "default", "default");
      RequireRefOk(html.AppendText(" />"));
    }
  } else {
    AppendNoscriptTag(html);
    AppendOpenTag(html, "object");
    AppendAttribute(html, "type", first.pszMime);
    // The address is written as data once for either plug-in: here for player 4, after the name
    // for the others.
    if (player == kPlayerQuickTime) AppendAttribute(html, "data", first.sUrl.c_str());
    AppendRawAttribute(html, "width", width.c_str());
    AppendRawAttribute(html, "height", height.c_str());
    if (player == kPlayerQuickTime) AppendRawAttribute(html, "align", "middle");
    AppendAttribute(html, "name", alias);
    if (player != kPlayerQuickTime) AppendAttribute(html, "data", first.sUrl.c_str());
    AppendAttribute(html, "id", alias);
    RequireRefOk(html.AppendChar('>'));
    param("src", first.sUrl);
    if (player == kPlayerQuickTime) {
      // This player takes its switches as "true" or "false", whereas autoStart in the other branch
      // takes "1" or "0".
      param("autoplay", m_video.HasOption(kVideoAutoStart) ? "true" : "false");
      param("scale", "aspect");
      param("controller", ControlsMode(m_video.m_nControlsMode, true));
      param("loop", m_video.HasOption(kVideoLoop) ? "true" : "false");
    } else {
      param("movie", first.sUrl);
      param("quality", "high");
      param("FlashVars", std::string("sAlias=") + alias);
      param("autoStart", m_video.HasOption(kVideoAutoStart) ? "1" : "0");
      param("uiMode", ControlsMode(m_video.m_nControlsMode, false));
      param("playCount", "1000");
    }
  }
  // Closes in the reverse order of opening. The condition on noscript must mirror the branches
  // above: only the iframe was written without it.
  AppendCloseTag(html, element);
  if (player != kVideoServicePlayer) AppendCloseTag(html, "noscript");
  return std::string(html.GetText(), size_t(html.GetLength()));
}

// The HTML comes from the same list as the JSON, so ePlayerDefaut and sHTMLDefaut agree. In the
// member calls, the flag after the name is true just for the last member of an object; a member
// added at the end must take that flag over from its predecessor.
std::string CVideoClientState::WriteDescription() {
  const CVideoMediaList media = CVideoMediaList::Build(m_video);
  const std::string html = WritePlayerHtml(media);
  CJsObjectWriter writer;
  writer.AppendByte('{');
  // Up to one source is described by members of the object itself, eType included; two or more go
  // into an array whose items carry only the address and MIME type.
  if (media.aSources.size() < 2) {
    const CVideoSource fallback;
    const CVideoSource& source = media.aSources.empty() ? fallback : media.aSources.front();
    writer.AddEscapedMember("sFichier", false, source.sUrl.c_str(), static_cast<int32_t>(source.sUrl.size()));
    writer.AddTextMember("m_sTypeMIME", false, true, source.pszMime);
    writer.AddIntegerMember("eType", false, source.nKind);
  } else {
    writer.AddMemberName("m_tabVideos");
    writer.AppendByte('[');
    for (size_t i = 0; i < media.aSources.size(); ++i) {
      const CVideoSource& source = media.aSources[i];
      writer.AppendByte('{');
      writer.AddEscapedMember("sFichier", false, source.sUrl.c_str(), static_cast<int32_t>(source.sUrl.size()));
      writer.AddTextMember("m_sTypeMIME", true, true, source.pszMime);
      writer.EndObject(i + 1 == media.aSources.size());
    }
    writer.AppendByte(']');
    // The array is written by hand, so its comma is too; m_tabSousTitres always follows.
    writer.AppendByte(',');
  }
  writer.AddMemberName("m_tabSousTitres");
  writer.AppendByte('[');
  const auto& tracks = m_video.GetTracks();
  for (size_t i = 0; i < tracks.size(); ++i) {
    const CVideoTrack& track = tracks[i];
    writer.AppendByte('{');
    writer.AddTextMember("m_sKind", false, true, kTrackKinds[track.nKind >= 0 && track.nKind < 5 ? track.nKind : 0]);
    const std::string language = platform::Utf16ToUtf8(LanguageCodeOfNumber(track.nLanguage));
    // Can be left out without upsetting the commas because m_bDefaut always closes the object.
    if (!language.empty()) writer.AddEscapedMember("m_sSrclang", false, language.c_str(), int32_t(language.size()));
    const std::string source = ResolvedUtf8(m_video, track.sSource);
    writer.AddEscapedMember("m_sSrc", false, source.c_str(), static_cast<int32_t>(source.size()));
    writer.AddWideStringMember("m_sLabel", false, kJsEscaped, track.sLabel.c_str(),
                               static_cast<int32_t>(track.sLabel.size()));
    writer.WriteBoolean("m_bDefaut", true, static_cast<int32_t>(i) == m_video.GetDefaultTrack());
    writer.EndObject(i + 1 == tracks.size());
  }
  writer.AppendByte(']');
  writer.AppendByte(',');
  // The image is sent as the control holds it, without the address resolution that sources and
  // tracks go through.
  const std::string image = ValueUtf8(m_video.GetImage());
  writer.AddEscapedMember("sImage", false, image.c_str(), static_cast<int32_t>(image.size()));
  CValue caption;
  m_video.GetProperty3(caption);
  writer.AddValueTextMember("sLibelle", false, kJsEscaped, caption);
  writer.AddIntegerMember("ePlayerDefaut", false, media.nPlayerKind);
  writer.WriteBoolean("bPleinEcran", false, m_video.HasOption(kVideoFullScreen));
  writer.WriteBoolean("bDemarrageAuto", false, m_video.HasOption(kVideoAutoStart));
  writer.WriteBoolean("bBoucle", false, m_video.HasOption(kVideoLoop));
  writer.AddIntegerMember("eControles", false, m_video.m_nControlsMode);
  writer.AddEscapedMember("sHTMLDefaut", true, html.c_str(), static_cast<int32_t>(html.size()));
  writer.AppendByte('}');
  return std::string(writer.View());
}

// Only the two video queries are answered here; the rest go to the base state. The UTF-8 text is
// stored as bytes with its length, and the value flag is set only once storing has succeeded.
int32_t CVideoClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  std::string text;
  switch (descriptor.GetKind()) {
    case kQueryVideoDescription: text = WriteDescription(); break;
    case kQueryVideoHtml: text = WritePlayerHtml(CVideoMediaList::Build(m_video)); break;
    default: return CClientState::WriteValue(descriptor, answer);
  }
  CRefBuffer bytes;
  RequireRefOk(bytes.Assign(text.data(), static_cast<int32_t>(text.size())));
  RequireRefOk(answer.oValue.SetBuffer(bytes));
  answer.nFlags |= CHostValueAnswer::kFlagValue;
  return 1;
}

int32_t CVideoKind::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  // These kinds must match the cases of CVideoClientState::WriteValue: one added only there would
  // go to CVideoControl from here.
  if (kind == kQueryVideoDescription || kind == kQueryVideoHtml) {
    return AnswerFromClientState(GetClientState(), kind, answer);
  }
  return CVideoControl::QueryInfo(query, answer);
}

// Row 78 of the kind catalogue.
int32_t CreateVideo(CElement** out, CElement* parent) { return CreateKind<CVideoKind>(out, parent); }

}  // namespace qz
