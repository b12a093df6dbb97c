// The whole intro's work as a plain program over plain arrays, printing the
// same "<n> <screen crc> <dac crc>" lines as `relief-tool trace` on the same
// pair: the limit a whole traced run is timed against (bench/trace_timing.sh).
//   plain_array_trace DIR
#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/plain_array_intro.h"

namespace {

// A file that cannot be opened gives an empty vector, because the stream iterator then equals the
// end iterator at once. main relies on this and tests sizes instead of stream states.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void print_line(const relief::plain::Intro& intro, int number) {
  const uLong screen = crc32(0L, intro.screen.data(), static_cast<uInt>(intro.screen.size()));
  const uLong dac = crc32(0L, intro.dac.data(), static_cast<uInt>(intro.dac.size()));
  std::printf("%d %08lx %08lx\n", number, screen, dac);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plain_array_trace DIR\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<std::uint8_t> palette = file_bytes(folder + "/logo.pal");
  const std::vector<std::uint8_t> image = file_bytes(folder + "/logo.bin");
  // The first 7 bytes are skipped below, so a shorter file would put the copy's start past its
  // end. A missing file is caught here too, as size 0.
  if (image.size() < 7) {
    std::fprintf(stderr, "plain_array_trace: no logo.bin in %s\n", folder.c_str());
    return 1;
  }
  auto intro = std::make_unique<relief::plain::Intro>();
  for (std::size_t k = 0; k < intro->dac.size(); ++k) {
    // Entries past the end of a short palette count as 0. The target keeps the whole byte while
    // the DAC takes its low six bits: 0x7F gives target 127 and level 63.
    const std::uint8_t level = k < palette.size() ? palette[k] : 0;
    intro->target[k] = level;
    intro->dac[k] = level & 0x3F;
  }
  // Caps the copy at 64,000 picture bytes, so the 402 bytes after them in the array stay zero
  // however long the file is.
  const auto picture_end = static_cast<std::ptrdiff_t>(std::min<std::size_t>(image.size(), 7 + 64000));
  std::copy(image.begin() + 7, image.begin() + picture_end, intro->picture.begin());
  // The probe's 389,052 stores, each one made.
  auto* screen = static_cast<volatile std::uint8_t*>(intro->screen.data());
  // 3 passes x 101 rows x 321 columns x 4 repeats make the 389,052. Column 320 falls on the next
  // row's first pixel, and the highest index, 32320, is well inside the screen.
  for (int pass = 0; pass < 3; ++pass) {
    for (int row = 0; row <= 100; ++row) {
      for (int column = 0; column <= 320; ++column) {
        for (int repeat = 0; repeat < 4; ++repeat) screen[column + 320 * row] = 0;
      }
    }
  }
  relief::plain::build_light_table(*intro);
  int number = 0;
  relief::plain::for_each_light_position([&](int light_x) {
    relief::plain::sweep_frame(*intro, light_x);
    print_line(*intro, ++number);
  });
  // Must come between the sweep and the fades: it zeroes the DAC, from which the steps up to 193
  // climb towards target. Steps 194 to 256 are 63 increments, enough to bring any level to 63, and
  // 257 to 319 are 63 decrements back to 0. Numbering runs on from the sweep's 93 lines, so the
  // last line is 412.
  relief::plain::reveal(*intro);
  for (int step = 1; step <= 319; ++step) {
    relief::plain::fade_step(*intro, step);
    print_line(*intro, ++number);
  }
  return 0;
}
