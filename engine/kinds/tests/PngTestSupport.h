#pragma once
// PNG images made with cairo for the kinds' tests.
#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz::test::png_support {

// The surface written as a PNG file's bytes.
inline std::vector<uint8_t> PngOf(cairo_surface_t* surface) {
  std::vector<uint8_t> bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

// A transparent image of that size.
inline std::vector<uint8_t> Png(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  std::vector<uint8_t> bytes = PngOf(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

// The image a PNG file's bytes hold (the caller destroys it; its status tells whether
// the bytes were a PNG).
inline cairo_surface_t* SurfaceOfPng(const uint8_t* bytes, size_t size) {
  struct Reader {
    const uint8_t* at;
    size_t left;
  } reader{bytes, size};
  return cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (length > r->left) return CAIRO_STATUS_READ_ERROR;
        std::copy(r->at, r->at + length, out);
        r->at += length;
        r->left -= length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
}

}  // namespace qz::test::png_support
