// Feeds arbitrary bytes to the save-file reader. Besides crashes, hangs and
// sanitizer reports it checks that whatever the reader accepts survives a
// write and a second read unchanged.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "gyrel/view/game/ProgressFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const gyrel::ProgressReadResult first = gyrel::ReadProgress(std::span<const std::uint8_t>(data, size));
  if (!first.ok) {
    if (first.error.empty()) {
      std::fprintf(stderr, "refused without a reason\n");
      std::abort();
    }
    return 0;
  }
  const std::vector<std::uint8_t> rewritten = gyrel::WriteProgress(first.progress, first.listLayout);
  const gyrel::ProgressReadResult second = gyrel::ReadProgress(rewritten);
  if (!second.ok || !(second.progress == first.progress) || second.listLayout.capacity != first.listLayout.capacity ||
      second.listLayout.version != first.listLayout.version) {
    std::fprintf(stderr, "an accepted file did not survive a rewrite: %s\n", second.error.c_str());
    std::abort();
  }
  return 0;
}
