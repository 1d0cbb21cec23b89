/*
 * Declares the calls a video adds to those of its base facade: playback options, controls mode and
 * the track list. The functions are virtual and take their places from the order of declaration,
 * so putting one in, taking one out or moving one shifts those after it for callers that go by
 * position. Flags travel as int32_t and texts as plain pointers.
 */
#pragma once
// The video's facade: the control facade's operations, then the video's (positions in
// comments, going on from 117). Texts answered stay valid until the next call.
#include <cstdint>
#include <string>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CVideoControl;

class CVideoFacade final : public CControlFacade {
 public:
  explicit CVideoFacade(CVideoControl& video);

  virtual int32_t IsServiceAddress(const char16_t* address) noexcept;  // 117
  // Does nothing but hold position 118; without it SetFullScreen and the functions after it would
  // each move up by one.
  virtual void Nothing() noexcept {}                                   // 118
  virtual void SetFullScreen(int32_t on) noexcept;                     // 119
  virtual int32_t GetFullScreen() noexcept;                            // 120
  virtual void SetAutoStart(int32_t on) noexcept;                      // 121
  virtual int32_t GetAutoStart() noexcept;                             // 122
  virtual void SetLoop(int32_t on) noexcept;                           // 123
  virtual int32_t GetLoop() noexcept;                                  // 124
  virtual int32_t GetControlsMode() noexcept;                          // 125
  virtual void SetControlsMode(int32_t mode) noexcept;                 // 126
  virtual int32_t GetTrackCount() noexcept;                            // 127
  virtual void AddTrack(int32_t kind, int32_t language, const char16_t* source, const char16_t* label,
                        int32_t isDefault) noexcept;                   // 128
  // Track n (from 0): 0 outside the range.
  virtual int32_t GetTrack(int32_t n, int32_t* kind, int32_t* language, const char16_t** source,
                           const char16_t** label, int32_t* isDefault) noexcept;  // 129
  virtual void ClearTracks() noexcept;                                 // 130

 private:
  // Held by reference and not owned, so the control must outlive the facade.
  CVideoControl& m_video;
};

}  // namespace qz
