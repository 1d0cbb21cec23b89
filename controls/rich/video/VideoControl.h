#pragma once
// CVideoControl: the video (VIDEO), a video or audio player. It keeps the media
// sources (one per line of its value), a poster image, playback options, a forced
// player kind and text tracks; the engine's client state turns them into the player
// the browser shows. It recognises the addresses of the public video service
// (ExtractVideoId) and chooses the player kind per source format.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "foundation/values/Value.h"

namespace qz {

inline constexpr int32_t kVideoVersion = 15004;
inline constexpr int32_t kVideoOldestVersion = 15000;
inline constexpr int32_t kVideoNewestVersion = 15099;
inline constexpr int32_t kVideoForcedKindVersion = 15001;
inline constexpr int32_t kVideoControlsModeVersion = 15002;
inline constexpr int32_t kVideoWideImageVersion = 15003;
inline constexpr int32_t kVideoTracksVersion = 15004;

// Option word.
inline constexpr int32_t kVideoFullScreen = 0x1;
inline constexpr int32_t kVideoAutoStart = 0x2;
inline constexpr int32_t kVideoLoop = 0x4;

inline constexpr int32_t kVideoPlayerKindCount = 9;  // 0 (chosen) to 8
inline constexpr int32_t kVideoFormatCount = 11;
// The public video service's format index and player.
inline constexpr int32_t kVideoServiceFormat = 10;
inline constexpr int32_t kVideoServicePlayer = 8;

// The public video service's hosts as its addresses write them (placeholders compiled
// in: the service's short-link host and main host, each followed by "/").
inline constexpr std::u16string_view kVideoShortHost = u"vid.example/";
inline constexpr std::u16string_view kVideoMainHost = u"video.example/";

#define QZ_VIDEO_PROPERTIES(X) \
  X(1, Value, GetSet, 0)       \
  X(71, PlayerKind, GetSet, 0)

struct CVideoTrack {
  int32_t nKind = 0;
  int32_t nLanguage = 0;
  std::u16string sSource;
  std::u16string sLabel;
};

// Whether the address designates a video of the public video service: the video's
// identifier (11 or more of A-Z a-z 0-9 - _) and the parameters behind it, in UTF-8,
// written when asked. Prefix tests are exact (case counts).
bool ExtractVideoId(std::u16string_view address, std::string* identifier, std::string* parameters);

class CVideoControl : public CControl {
 public:
  explicit CVideoControl(CElement* owner);

  int32_t GetTypeCode() const override { return kTypeVideo; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElementFacade* CreateFacade() override;
  uint32_t GetMemoryFootprint(int32_t unused) override;

  QZ_KIND_ACCESSORS(QZ_VIDEO_PROPERTIES)

  // The base's; a value it applied reduces the resource paths of the image, the
  // sources and the tracks' files.
  int32_t ApplyPendingValue(int32_t flags) override;

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

  // The player for a source format (0 to 10).
  int32_t GetPlayerKind(int32_t format);
  // The number of sources when there is one and the browser plays media itself.
  int32_t UsableMediaCount();

  const std::vector<std::u16string>& GetSources() const { return m_aSources; }
  const std::vector<CVideoTrack>& GetTracks() const { return m_aTracks; }
  int32_t GetDefaultTrack() const { return m_nDefaultTrack; }
  void AddTrack(const CVideoTrack& track, bool isDefault);
  void ClearTracks();
  const CValue& GetImage() const { return m_oImage; }
  void SetImage(const CValue& image) { m_oImage.Assign(image); }
  bool HasOption(int32_t bit) const { return (m_nOptions & bit) != 0; }
  void SetOption(int32_t bit, bool on) { m_nOptions = on ? (m_nOptions | bit) : (m_nOptions & ~bit); }
  int32_t GetForcedKind() const { return m_nForcedKind; }
  int32_t m_nControlsMode = 1;

 protected:
  // Whether the browser of the current request plays media itself (always under the
  // host's flag 4).
  virtual bool BrowserPlaysMedia();
  // Whether the page asks for the HTML5 player where the format's default is the
  // plug-in (no page, or the page's generation option 9).
  virtual bool PrefersHtml5Player();

 private:
  CValue m_oImage;
  int32_t m_nOptions = 0;
  int32_t m_nForcedKind = 0;
  std::vector<CVideoTrack> m_aTracks;
  int32_t m_nDefaultTrack = 0;
  std::vector<std::u16string> m_aSources;
};

}  // namespace qz
