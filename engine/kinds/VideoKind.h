#pragma once
// The video as the engine meets it. Its client state writes, for each request, the
// player's JSON description (query 10: sources, tracks, options, the player kind and
// the fallback HTML) and the fallback HTML alone (query 11): an HTML5 video or audio
// element, a plug-in object, or the public video service's embedded frame. Every text
// of the page or the browser reaches the HTML through the attribute writers and the
// JSON through the JSON writer. Elements of the registry's row 78 are of this class.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/rich/video/VideoControl.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

inline constexpr int32_t kQueryVideoDescription = 10;
inline constexpr int32_t kQueryVideoHtml = 11;

// The public video service's embed address (a setting), the identifier follows.
inline constexpr const char* kVideoEmbedAddress = "https://video.example/embed/";

// One source of the player.
struct CVideoSource {
  int32_t nKind = 7;
  const char* pszMime = "application/octet-stream";
  std::string sUrl;
  std::string sVideoId;
  std::string sParameters;
  bool bAudio = false;
};

// The sources of one answer and the player they choose.
struct CVideoMediaList {
  std::vector<CVideoSource> aSources;
  int32_t nPlayerKind = 5;
  static CVideoMediaList Build(CVideoControl& video);
};

class CVideoClientState final : public CClientState {
 public:
  explicit CVideoClientState(CVideoControl& video);
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;

  std::string WriteDescription();
  std::string WritePlayerHtml(const CVideoMediaList& media);

 private:
  std::string EmbedUrl(const CVideoMediaList& media);
  CVideoControl& m_video;
};

class CVideoKind final : public CVideoControl, public ITrackedKind {
 public:
  explicit CVideoKind(CElement* owner) : CVideoControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CVideoClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CVideoClientState>(*this);
    return *m_pClientState;
  }
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;

 private:
  std::unique_ptr<CVideoClientState> m_pClientState;
};

}  // namespace qz
