/*
 * Holds the state behind a video element and picks the player for it. The value text is split into
 * a source list, and that list, a forced kind and a per-format table feed the choice in
 * GetPlayerKind. SaveState and LoadState mirror each other field by field, with version thresholds
 * deciding what an older stream contains. ExtractVideoId stands apart: it works on an address
 * alone and touches no control state.
 */
#include "controls/rich/video/VideoControl.h"

#include "controls/framework/control/ElementText.h"
#include "controls/framework/control/ResourcePaths.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/rich/RichBlock.h"
#include "controls/rich/video/VideoFacade.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/OwnedString.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The player of each source format when nothing else decides.
constexpr int32_t kDefaultPlayerKinds[kVideoFormatCount] = {6, 3, 6, 6, 4, 6, 6, 6, 6, 5, 8};
constexpr int32_t kPluginPlayer = 6;
constexpr int32_t kHtml5Player = 5;
constexpr int32_t kQuickTimePlayer = 4;
constexpr uint32_t kVideoTextCodePage = 1252;
// The fewest bytes a saved track takes: two words and two texts of one byte.
constexpr uint32_t kSmallestSavedTrack = 4 + 4 + 1 + 1;

// An identifier ends at the first character outside this set, so "?", "&", "/" and "#" all close
// it.
constexpr std::u16string_view kVideoIdRun = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr size_t kVideoIdLength = 11;

bool HostFlag4() { return (Module().nHostFlags & kHostFlag4) != 0; }

// Moves past `prefix` when the text continues with it.
bool Take(std::u16string_view text, size_t& at, std::u16string_view prefix) {
  // A failed match leaves `at` unmoved, which lets callers chain alternatives. As `at` only grows
  // by matched lengths it never passes the end of the text, where substr would throw.
  if (text.substr(at, prefix.size()) != prefix) return false;
  at += prefix.size();
  return true;
}

std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(std::u16string(text)); }

}  // namespace

bool ExtractVideoId(std::u16string_view address, std::string* identifier, std::string* parameters) {
  size_t at = 0;
  if (!Take(address, at, u"https://") && !Take(address, at, u"://")) (void)Take(address, at, u"http://");
  if (!Take(address, at, u"www.")) (void)Take(address, at, u"m.");
  if (!Take(address, at, kVideoShortHost)) (void)Take(address, at, kVideoMainHost);
  size_t start = at;
  if (Take(address, at, u"embed/") || Take(address, at, u"v/") || Take(address, at, u"watch?v=")) {
    start = at;
  } else if (Take(address, at, u"watch?")) {
    // Handles a query where v is not the first parameter, as in "watch?t=5&v=...". Parameters
    // before v are not reported, because the search for them starts behind the identifier.
    const size_t found = address.find(u"&v=", at);
    if (found == std::u16string_view::npos) return false;
    start = found + 3;
  }
  // An identifier that runs to the end of the address yields npos, which min turns into the
  // length.
  const size_t end = std::min(address.find_first_not_of(kVideoIdRun, start), address.size());
  if (end - start < kVideoIdLength) return false;
  if (identifier) *identifier = Utf8(address.substr(start, end - start));
  if (parameters) {
    size_t query = address.find(u'?', end);
    if (query == std::u16string_view::npos) query = address.find(u'&', end);
    if (query != std::u16string_view::npos) *parameters = Utf8(address.substr(query + 1));
  }
  return true;
}

CVideoControl::CVideoControl(CElement* owner) : CControl(owner, 0) {}

CElementFacade* CVideoControl::CreateFacade() {
  auto* facade = new CVideoFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Counts text at two bytes per character plus a two-byte terminator; the 4 added per track covers
// the terminators of its two texts.
uint32_t CVideoControl::GetMemoryFootprint(int32_t unused) {
  uint32_t size = 0;
  if (m_oImage.Data().GetDataSize(&size) >= kValueFirstError) size = 0;
  for (const std::u16string& source : m_aSources) size += uint32_t(sizeof(void*) + source.size() * 2 + 2);
  for (const CVideoTrack& track : m_aTracks) {
    size += uint32_t(sizeof(track) + sizeof(void*) + (track.sSource.size() + track.sLabel.size()) * 2 + 4);
  }
  return CControl::GetMemoryFootprint(unused) + size;
}

// Splits at CR LF pairs only; a lone line feed stays inside a source. "a\r\n\r\nb" gives three
// sources, the middle one empty, while a trailing pair adds none and empty text clears the list.
// The new list is built aside and swapped in last, so an exception on the way keeps the old one.
void CVideoControl::SetProperty1(const CValue& value) {
  COwnedString text;
  GetValueText(*this, value, text);
  std::u16string_view rest(text.GetText());
  std::vector<std::u16string> sources;
  while (!rest.empty()) {
    const size_t end = rest.find(u"\r\n");
    sources.emplace_back(rest.substr(0, end));
    rest = end == std::u16string_view::npos ? std::u16string_view{} : rest.substr(end + 2);
  }
  m_aSources.swap(sources);
}

// Returns the first source only, even when SetProperty1 stored several.
void CVideoControl::GetProperty1(CValue& result) {
  if (m_aSources.empty()) {
    ResetTextValue(*this, result);
    return;
  }
  RequireRefOk(result.SetText(m_aSources.front().c_str()));
  ConvertTextValueToAnsiCP(*this, result);
}

void CVideoControl::SetProperty71(const CValue& value) {
  const int32_t kind = ValueToInteger(this, false, value);
  // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295. A rejected
  // value leaves the earlier kind in force.
  if (static_cast<uint32_t>(kind) >= static_cast<uint32_t>(kVideoPlayerKindCount)) {
    (void)ReportControlError(this, false, kPropPlayerKind, &value, errors::kWarnBadPropertyValue);
    return;
  }
  m_nForcedKind = kind;
}

void CVideoControl::GetProperty71(CValue& result) { result.SetInt(m_nForcedKind); }

int32_t CVideoControl::ApplyPendingValue(int32_t flags) {
  if (!CControl::ApplyPendingValue(flags)) return 0;
  (void)ReduceResourcePathValue(*this, m_oImage, false);
  std::u16string reduced;
  for (std::u16string& source : m_aSources) {
    if (ReduceResourcePathString(*this, source, false, reduced)) source = reduced;
  }
  for (CVideoTrack& track : m_aTracks) {
    if (ReduceResourcePathString(*this, track.sSource, false, reduced)) track.sSource = reduced;
  }
  return 1;
}

bool CVideoControl::BrowserPlaysMedia() { return true; }

bool CVideoControl::PrefersHtml5Player() { return IsPageOptions2Bit9(); }

int32_t CVideoControl::UsableMediaCount() {
  if (m_aSources.empty()) return 0;
  return HostFlag4() || BrowserPlaysMedia() ? static_cast<int32_t>(m_aSources.size()) : 0;
}

// The order of the tests is the precedence: the service format beats even a forced kind, and a
// forced kind beats usable sources. The table comes last, so with no forced kind and no sources
// format 1 gives 3, while format 0 gives 6, or 5 when the page prefers HTML5.
int32_t CVideoControl::GetPlayerKind(int32_t format) {
  if (format == kVideoServiceFormat) return kVideoServicePlayer;
  if (m_nForcedKind != 0) return m_nForcedKind;
  if (UsableMediaCount() > 0) return kHtml5Player;
  // Must stay ahead of the table lookup, which has no bounds check of its own.
  if (format < 0 || format >= kVideoFormatCount) return kPluginPlayer;
  const int32_t kind = kDefaultPlayerKinds[format];
  if (kind == kPluginPlayer && PrefersHtml5Player()) return kHtml5Player;
  if (format == 2 && !HostFlag4() && !BrowserPlaysMedia()) return kQuickTimePlayer;
  return kind;
}

void CVideoControl::AddTrack(const CVideoTrack& track, bool isDefault) {
  m_aTracks.push_back(track);
  // Taken after the push, so the index is that of the track just added.
  if (isDefault) m_nDefaultTrack = static_cast<int32_t>(m_aTracks.size()) - 1;
}

void CVideoControl::ClearTracks() {
  m_aTracks.clear();
  m_nDefaultTrack = -1;
}

// The order and width of these writes are the stream format; a change here needs a new version and
// a matching threshold in LoadState.
void CVideoControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  if (!OwnsLevel(options, kTypeVideo)) return;
  CRichBlockWriter block(stream, kVideoVersion);
  stream.WriteIntArray(kDefaultPlayerKinds, kVideoFormatCount);
  m_oImage.Save(stream);
  stream.WriteFields(m_nOptions, m_nForcedKind, m_nControlsMode, static_cast<int32_t>(m_aTracks.size()));
  for (const CVideoTrack& track : m_aTracks) {
    stream.WriteFields(track.nKind, track.nLanguage);
    stream.WriteTaggedUtf8(track.sSource.c_str(), true);
    stream.WriteTaggedUtf8(track.sLabel.c_str(), true);
  }
  stream.WriteDword(m_nDefaultTrack);
  block.End();
}

// Reads into locals and assigns only after the block has ended and the forced kind is checked, so
// a throw while reading leaves this class's fields as they were. The base part is already loaded
// by then.
void CVideoControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (!OwnsLevel(options, kTypeVideo)) return;
  CRichBlockReader block(stream, kVideoOldestVersion, kVideoNewestVersion);
  const int32_t version = block.Version();
  // The saved player table is read only to move past it; GetPlayerKind uses the compiled-in one.
  int32_t scratch[kVideoFormatCount] = {};
  (void)stream.ReadIntArray(scratch, kVideoFormatCount);
  CValue image;
  image.Load(stream);
  if (version < kVideoWideImageVersion) WidenTextValueIn(image, kVideoTextCodePage);
  const int32_t optionWord = stream.ReadDwordValue();
  // Fields newer than the stream keep their current values: a 15001 stream brings a forced kind
  // but no controls mode and no tracks.
  const int32_t forced = version >= kVideoForcedKindVersion ? stream.ReadDwordValue() : m_nForcedKind;
  const int32_t controls = version >= kVideoControlsModeVersion ? stream.ReadDwordValue() : m_nControlsMode;
  std::vector<CVideoTrack> tracks;
  int32_t defaultTrack = m_nDefaultTrack;
  if (version >= kVideoTracksVersion) {
    const int32_t count = block.ReadCount(kSmallestSavedTrack);
    tracks.resize(size_t(count));
    for (CVideoTrack& track : tracks) {
      track.nKind = stream.ReadDwordValue();
      track.nLanguage = stream.ReadDwordValue();
      if (!stream.ReadText(track.sSource, kTextModeTaggedOrZero, kVideoTextCodePage) ||
          !stream.ReadText(track.sLabel, kTextModeTaggedOrZero, kVideoTextCodePage)) {
        ThrowModuleError(errors::kErrStreamOverrun);
      }
    }
    defaultTrack = stream.ReadDwordValue();
  }
  block.End();
  // Same range as in SetProperty71, but here a bad value fails the load instead of raising a
  // warning.
  if (forced < 0 || forced >= kVideoPlayerKindCount) ThrowModuleError(errors::kErrStreamOverrun);
  m_oImage.Assign(image);
  m_nOptions = optionWord;
  m_nForcedKind = forced;
  m_nControlsMode = controls;
  m_aTracks.insert(m_aTracks.end(), tracks.begin(), tracks.end());
  m_nDefaultTrack = defaultTrack;
}

QZ_KIND_PROPERTY_TABLE(Video, QZ_VIDEO_PROPERTIES)

}  // namespace qz
