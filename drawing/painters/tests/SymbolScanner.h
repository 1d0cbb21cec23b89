#pragma once
// Reads bar codes out of a drawn picture as a scanner does (zbar over its grey levels),
// for the tests of what the bar-code service draws.
#include <cairo.h>
#include <zbar.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qz::test {

// The symbols found in an image surface, each as "TYPE:data" (ISBN numbers are read as
// the EAN-13 they are).
inline std::vector<std::string> ScanSymbols(cairo_surface_t* picture) {
  using namespace zbar;  // the decoder's C interface, which its header puts in a namespace for C++
  cairo_surface_flush(picture);
  const int width = cairo_image_surface_get_width(picture);
  const int height = cairo_image_surface_get_height(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* pixels = cairo_image_surface_get_data(picture);
  std::vector<uint8_t> grey(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      std::memcpy(&pixel, pixels + y * stride + x * 4, 4);
      // A pixel left transparent reads as white paper.
      const uint32_t alpha = pixel >> 24;
      const uint32_t sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
      grey[size_t(y) * size_t(width) + size_t(x)] = uint8_t((sum + 3 * (255 - alpha)) / 3);
    }
  }
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
  zbar_image_scanner_set_config(scanner, ZBAR_ISBN10, ZBAR_CFG_ENABLE, 0);
  zbar_image_scanner_set_config(scanner, ZBAR_ISBN13, ZBAR_CFG_ENABLE, 0);
  zbar_image_t* image = zbar_image_create();
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, unsigned(width), unsigned(height));
  zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
  std::vector<std::string> found;
  if (zbar_scan_image(scanner, image) > 0) {
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image); symbol; symbol = zbar_symbol_next(symbol)) {
      found.push_back(std::string(zbar_get_symbol_name(zbar_symbol_get_type(symbol))) + ":" +
                      zbar_symbol_get_data(symbol));
    }
  }
  zbar_image_destroy(image);
  zbar_image_scanner_destroy(scanner);
  return found;
}

}  // namespace qz::test
