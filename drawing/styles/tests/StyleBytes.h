#pragma once
// Saved forms of the styles built by hand from their layouts, for the style tests.
#include <cstdint>
#include <string>

#include "foundation/testing/SavedBytes.h"

namespace qz::test {

inline Bytes Text0(const std::string& text) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// An empty text in the tagged UTF-8 form written even when empty.
inline Bytes EmptyTaggedText() { return Bytes{0xFF, 0xCE, 0x88, 0xF1} << Le32(13) << Bytes{0, 0xFE, 0xED, 0x98, 0xE1}; }

// A font descriptor of a zero LOGFONTW, no texts and the colour.
inline Bytes FontBytes(uint32_t colour) {
  return Bytes(28, 0) << EmptyTaggedText() << Le32(colour) << Le32(0xdb3450bbu) << Le32(12202) << Le32(6)
                      << Bytes{0, 0};
}

// A frame style: kind, background, border, shadow, width, names, opacity, flag.
inline Bytes FrameBytes(int32_t kind, uint32_t back, uint32_t border, uint32_t shadow, int32_t width,
                        const std::string& names = "", int32_t opacity = 100, int32_t flag = 1) {
  const Bytes tail = Le32(0) << Text0(names) << Le32(uint32_t(opacity)) << Le32(uint32_t(flag));
  return Le32(610) << Le32(uint32_t(kind)) << Le32(back) << Le32(border) << Le32(shadow) << Le32(uint32_t(width))
                   << Le32(uint32_t(tail.size() + 4)) << tail;
}

inline Bytes DefaultFrameBytes(uint32_t back = 0xFF000000u) {
  return FrameBytes(1, back, 0xF1000000u, 0xF3000000u, 1);
}

// A text style of version 601 with a default font of the colour.
inline Bytes TextBytes(uint32_t back, int32_t hAlign, int32_t vAlign, uint32_t textColour, int32_t multiLine) {
  return Le32(601) << Le32(back) << Le32(0) << Le32(uint32_t(hAlign)) << Le32(uint32_t(vAlign))
                   << FontBytes(textColour) << Le32(uint32_t(multiLine));
}

// A captioned frame of the defaults with the given frame and caption bytes.
inline Bytes TextFrameBytes(const Bytes& frame, const Bytes& caption, int32_t mode = 0) {
  return frame << Le32(605) << Le32(1) << caption << Le32(uint32_t(mode)) << Bytes(16, 0) << Le32(0)
               << Le32(0xFFFFFFFFu) << Le32(20) << Bytes(16, 0);
}

// An element style block around the captioned frame bytes.
inline Bytes ElementBytes(const Bytes& textFrame, uint32_t optionBits, int32_t tag = 13204) {
  return Le32(uint32_t(tag)) << Le32(uint32_t(textFrame.size() + 8)) << textFrame << Le32(optionBits);
}

// The record body around the captioned frame bytes.
inline Bytes BodyBytes(const Bytes& textFrame, int32_t opacity = 100, int32_t extraWord = 0) {
  const Bytes content = Bytes{0} << textFrame << Le32(0) << Le32(uint32_t(opacity)) << Le32(uint32_t(extraWord));
  return Le32(7004) << Le32(uint32_t(content.size() + 4)) << content;
}

}  // namespace qz::test
