/*
 * Carries calls made through the facade to the video control it was built on, turning integer
 * flags into bools on the way in and answers into 1 or 0 on the way out. The members are noexcept,
 * so an exception that got past GuardedEntry would end the program; only the two controls mode
 * members, which touch a plain field, do without it. Tracks go in as separate values and come back
 * by index.
 */
#include "controls/rich/video/VideoFacade.h"

#include "controls/rich/video/VideoControl.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

CVideoFacade::CVideoFacade(CVideoControl& video) : CControlFacade(video), m_video(video) {}

// A null address is tested as an empty text. The last two arguments are null because only the yes
// or no is wanted here.
int32_t CVideoFacade::IsServiceAddress(const char16_t* address) noexcept {
  return GuardedEntry([&] { return ExtractVideoId(address ? address : u"", nullptr, nullptr) ? 1 : 0; });
}
void CVideoFacade::SetFullScreen(int32_t on) noexcept {
  GuardedEntry([&] { m_video.SetOption(kVideoFullScreen, on != 0); });
}
int32_t CVideoFacade::GetFullScreen() noexcept {
  return GuardedEntry([&] { return m_video.HasOption(kVideoFullScreen) ? 1 : 0; });
}
void CVideoFacade::SetAutoStart(int32_t on) noexcept {
  GuardedEntry([&] { m_video.SetOption(kVideoAutoStart, on != 0); });
}
int32_t CVideoFacade::GetAutoStart() noexcept {
  return GuardedEntry([&] { return m_video.HasOption(kVideoAutoStart) ? 1 : 0; });
}
void CVideoFacade::SetLoop(int32_t on) noexcept {
  GuardedEntry([&] { m_video.SetOption(kVideoLoop, on != 0); });
}
int32_t CVideoFacade::GetLoop() noexcept {
  return GuardedEntry([&] { return m_video.HasOption(kVideoLoop) ? 1 : 0; });
}
int32_t CVideoFacade::GetControlsMode() noexcept { return m_video.m_nControlsMode; }
void CVideoFacade::SetControlsMode(int32_t mode) noexcept { m_video.m_nControlsMode = mode; }
int32_t CVideoFacade::GetTrackCount() noexcept {
  return GuardedEntry([&] { return static_cast<int32_t>(m_video.GetTracks().size()); });
}

void CVideoFacade::AddTrack(int32_t kind, int32_t language, const char16_t* source, const char16_t* label,
                            int32_t isDefault) noexcept {
  GuardedEntry([&] {
    CVideoTrack track;
    track.nKind = kind;
    track.nLanguage = language;
    // A string cannot be assigned from a null pointer, so null becomes an empty text.
    track.sSource = source ? source : u"";
    track.sLabel = label ? label : u"";
    m_video.AddTrack(track, isDefault != 0);
  });
}

int32_t CVideoFacade::GetTrack(int32_t n, int32_t* kind, int32_t* language, const char16_t** source,
                               const char16_t** label, int32_t* isDefault) noexcept {
  return GuardedEntry([&]() -> int32_t {
    const auto& tracks = m_video.GetTracks();
    // The sign is tested before the cast, since -1 as a size_t would be a huge number. With 3
    // tracks, 0 to 2 pass; a refused n leaves the outputs untouched.
    if (n < 0 || static_cast<size_t>(n) >= tracks.size()) return 0;
    const CVideoTrack& track = tracks[size_t(n)];
    if (kind) *kind = track.nKind;
    if (language) *language = track.nLanguage;
    // No copy is made: the pointer leads into the track's own string and lasts only as long as
    // that string stays unchanged.
    if (source) *source = track.sSource.c_str();
    if (label) *label = track.sLabel.c_str();
    if (isDefault) *isDefault = n == m_video.GetDefaultTrack() ? 1 : 0;
    return 1;
  });
}

void CVideoFacade::ClearTracks() noexcept {
  GuardedEntry([&] { m_video.ClearTracks(); });
}

}  // namespace qz
