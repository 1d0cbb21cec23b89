// Writes the real page states that the codec's benchmarks code (bench/data): the bytes
// that the demonstration page's saved state codes, the page designed with its controls
// once, 13 times and 130 times over, each gzip-compressed in
// <folder>/demo_state_x<copies>.bin.gz. Run once after the demonstration page or the
// controls' saved blocks change:
//   build/dev/bin/qzbench_demo_states bench/data
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "standins/httphost/PageSession.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  qz::httphost::CPageModule module(QZ_LIB_DIR);
  if (!module.IsReady()) {
    std::fprintf(stderr, "the module is not ready: %s\n", module.Error().c_str());
    return 1;
  }
  for (const int copies : {1, 13, 130}) {
    const std::vector<uint8_t> plain = module.DesignedPlainState(copies);
    if (plain.empty()) {
      std::fprintf(stderr, "no state for %d copies\n", copies);
      return 1;
    }
    const std::string path = std::string(argv[1]) + "/demo_state_x" + std::to_string(copies) + ".bin.gz";
    gzFile file = gzopen(path.c_str(), "wb9");
    if (!file || gzwrite(file, plain.data(), unsigned(plain.size())) != int(plain.size()) || gzclose(file) != Z_OK) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), plain.size());
  }
  return 0;
}
