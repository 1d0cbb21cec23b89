/*
 * Gives the webcam a property table of its own and leaves its saved block to the image control's
 * code.
 */
#include "controls/basic/webcam/WebcamControl.h"

#include <iterator>

#include "controls/framework/element/SerialOptions.h"

namespace qz {

namespace {

constexpr uint16_t kCamNoParent = 0xFFFF;  // -1 in the second column
constexpr uint16_t kWebcamPropertyRows[][3] = {
    {12, kCamNoParent, 2}, {31, kCamNoParent, 0}, {30, kCamNoParent, 0},  {25, kCamNoParent, 1},  {33, kCamNoParent, 1},
    {34, kCamNoParent, 1}, {35, kCamNoParent, 1}, {36, kCamNoParent, 1},  {40, kCamNoParent, 1},  {37, kCamNoParent, 1},
    {39, kCamNoParent, 1}, {38, kCamNoParent, 1}, {268, kCamNoParent, 1}, {269, kCamNoParent, 1},
};

}  // namespace

const uint16_t* CWebcamControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  // The stride is in bytes: three 16-bit cells make 6, with 14 rows to walk.
  count = static_cast<int32_t>(std::size(kWebcamPropertyRows));
  stride = static_cast<int32_t>(sizeof(kWebcamPropertyRows[0]));
  return kWebcamPropertyRows[0];
}

// Saving and loading must copy the options for the same type code, or the image's code would read
// the block under other options than it was written with.
void CWebcamControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CImageControl::SaveState(stream, CSerialOptions::CopyForLevel(options, kTypeWebcam));
}

void CWebcamControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CImageControl::LoadState(stream, CSerialOptions::CopyForLevel(options, kTypeWebcam));
}

}  // namespace qz
