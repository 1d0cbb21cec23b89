// A slideshow lists its folder on every request: our listing (the folder value
// resolved under the site root, the image files kept, each made an entry, the list
// sorted as the sort flag asks) against std::filesystem::directory_iterator doing the
// same filtering and sort at its best (a reserved vector, the type from the directory
// entry, no other work), on a temporary folder of 1,000 images and 100 other files.
//   qzbench --benchmark_filter=SlideshowList --benchmark_repetitions=5
//           --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/PairTiming.h"
#include "controls/basic/image/ImageSlideshow.h"
#include "foundation/testing/TempDirectory.h"

namespace slideshow_list_bench {

namespace fs = std::filesystem;

constexpr const char* kPeerExtensions[] = {".png", ".jpg", ".jpeg", ".gif", ".bmp"};

bool PeerIsImage(const std::string& name) {
  for (const char* extension : kPeerExtensions) {
    const size_t n = std::char_traits<char>::length(extension);
    if (name.size() <= n) continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) {
      same = static_cast<char>(std::tolower(static_cast<unsigned char>(name[name.size() - n + i]))) == extension[i];
    }
    if (same) return true;
  }
  return false;
}

bool PeerLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

void BM_PairSlideshowList(benchmark::State& state) {
  const int images = static_cast<int>(state.range(0));
  qz::test::CTempDirectory directory;
  const fs::path folder = fs::path(directory.Native()) / "WEB" / "images";
  fs::create_directories(folder);
  const char* extensions[] = {".png", ".JPG", ".jpeg", ".gif", ".bmp"};
  for (int i = 0; i < images + images / 10; ++i) {
    const std::string name = "photo_" + std::to_string((i * 7919) % 100000) + "_" + std::to_string(i) +
                             (i < images ? extensions[i % 5] : ".txt");
    FILE* f = std::fopen((folder / name).c_str(), "wb");
    if (f) std::fclose(f);
  }
  qz::CImageListRoots roots;
  roots.sRoot = directory.Path("WEB");
  const std::u16string value = u"images";
  const std::string native = folder.string();

  size_t ours = 0, theirs = 0;
  std::vector<qzbench::Contender> contenders = {
      {"listing",
       [&] {
         std::vector<std::u16string> list;
         qz::CImageDirectory resolved;
         if (qz::ResolveImageDirectory(value, roots, resolved)) {
           (void)qz::ListImageDirectory(resolved, roots.sRoot, list);
           qz::SortImageEntries(list, -1);
         }
         ours = list.size();
         benchmark::DoNotOptimize(list.data());
       }},
      {"directory_iterator",
       [&] {
         std::vector<std::string> list;
         list.reserve(static_cast<size_t>(images) + 16);
         for (const fs::directory_entry& entry : fs::directory_iterator(native)) {
           std::string name = entry.path().filename().native();
           if (!PeerIsImage(name) || !entry.is_regular_file()) continue;
           list.push_back("images/" + name);
         }
         std::sort(list.begin(), list.end(), PeerLess);
         theirs = list.size();
         benchmark::DoNotOptimize(list.data());
       }},
  };
  qzbench::RunInRandomOrder(state, contenders, 1.0);
  if (ours != theirs || ours != static_cast<size_t>(images)) state.SkipWithError("the listings differ");
}
BENCHMARK(BM_PairSlideshowList)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace slideshow_list_bench
