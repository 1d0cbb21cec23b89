// Feeds every file of a target's corpus folders to one fuzz target, so that the seed
// corpora run as ordinary tests in every build: fuzz_replay <target> <corpus folder>...
// Exit code 0 when all inputs ran.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/Replay.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <target> <corpus folder>...\n", argv[0]);
    return 2;
  }
  const qz::fuzz::CReplayTarget* target = qz::fuzz::kReplayTargets;
  while (target->name != nullptr && std::strcmp(target->name, argv[1]) != 0) ++target;
  if (target->name == nullptr) {
    std::fprintf(stderr, "%s: no fuzz target named %s\n", argv[0], argv[1]);
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (int folder = 2; folder < argc; ++folder) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[folder]))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    target->entry(bytes.data(), bytes.size());
  }
  std::printf("%zu passed, 0 failed\n", files.size());
  return files.empty() ? 1 : 0;
}
