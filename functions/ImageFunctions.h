#pragma once
// Functions 60 and 64 (ImageFunctions.cpp): the raster operations, the image file
// types and the extension rule, and the stubs' work by form; functions 228 and 229, the
// captcha's new challenge and the check of an answer.
#include <cstdint>
#include <string>

#include "functions/BuiltStub.h"
#include "functions/LanguageCall.h"

namespace qz {

// The raster operation that copies the source; also what an omitted mode passes.
inline constexpr uint32_t kRasterSourceCopy = 0x00CC0020;

// Image file types.
inline constexpr int32_t kImageFileBmp = 1;
inline constexpr int32_t kImageFileJpeg = 2;
inline constexpr int32_t kImageFileGif = 3;

// The raster operation of a mode of function 60 (0 to 14; 10 and anything else: copy).
uint32_t RasterOperationOfMode(int32_t mode);
// The type of a format text: "JPG" (its first three characters, case ignored) 2, "GIF"
// 3, anything else 1.
int32_t ImageFileTypeOfFormat(const char16_t* format);
// The name with the type's extension (".bmp" 1, ".jpg" 2 and 101, ".gif" 3 and 100,
// ".png" 8) when it has none after its folder part; otherwise the name as it is.
std::u16string FileNameWithExtension(const std::u16string& name, int32_t type);

// The work of the forms, with the number of arguments the form declares.
int32_t CopyControlPictureFunction(const CLanguageCall& call, void* const* arguments, int32_t count);
int32_t CopyImagePictureFunction(const CLanguageCall& call, void* const* arguments, int32_t count);
int32_t SaveControlPictureFunction(const CLanguageCall& call, void* const* arguments, int32_t count);

template <int32_t Count>
int32_t CopyControlPictureForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  return CopyControlPictureFunction(call, arguments, Count);
}
template <int32_t Count>
int32_t CopyImagePictureForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  return CopyImagePictureFunction(call, arguments, Count);
}
template <int32_t Count>
int32_t SaveControlPictureForm(const CLanguageCall& call, void* const* arguments, uint32_t /*resultWord*/) {
  return SaveControlPictureFunction(call, arguments, Count);
}

// Function 228: the captcha's output preparation, which makes a new challenge.
int32_t NewCaptchaChallenge(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);
// Function 229: whether the text answers the captcha's challenge (renewed after it).
int32_t CheckCaptchaAnswer(const CLanguageCall& call, void* const* arguments, uint32_t resultWord);

inline constexpr CBuiltStub kImageStubs[] = {
    {60, 1, &CopyControlPictureForm<2>},  {60, 2, &CopyControlPictureForm<3>},  {60, 3, &CopyControlPictureForm<4>},
    {60, 4, &CopyControlPictureForm<5>},  {60, 5, &CopyControlPictureForm<6>},  {60, 6, &CopyControlPictureForm<7>},
    {60, 7, &CopyControlPictureForm<8>},  {60, 8, &CopyControlPictureForm<9>},  {60, 9, &CopyControlPictureForm<10>},
    {60, 19, &CopyControlPictureForm<11>}, {60, 21, &CopyImagePictureForm<2>},  {60, 22, &CopyImagePictureForm<3>},
    {60, 23, &CopyImagePictureForm<4>},   {60, 24, &CopyImagePictureForm<5>},   {60, 25, &CopyImagePictureForm<6>},
    {60, 26, &CopyImagePictureForm<7>},   {60, 27, &CopyImagePictureForm<8>},   {60, 28, &CopyImagePictureForm<9>},
    {60, 29, &CopyImagePictureForm<10>},  {64, 1, &SaveControlPictureForm<2>},  {64, 2, &SaveControlPictureForm<3>},
    {64, 3, &SaveControlPictureForm<4>},  {64, 4, &SaveControlPictureForm<5>},
    {228, 1, &NewCaptchaChallenge},       {229, 1, &CheckCaptchaAnswer},
};

}  // namespace qz
