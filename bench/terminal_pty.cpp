// A terminal that takes everything at once: runs a command on a
// pseudo-terminal of a given size in cells and pixels, reads all it writes
// as fast as it comes, and answers the queries a terminal answers (kitty's
// graphics query and the device attributes, with sixels among them) as a
// terminal that speaks what --speaks names. Prints the bytes the command
// wrote, the CPU seconds it used and the seconds it ran; keeps what it wrote
// in SAVE ("-": nowhere).
//   terminal_pty COLUMNSxROWS CELL_WIDTHxCELL_HEIGHT kitty,sixels|none SAVE -- COMMAND...
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kKittyQuery = "\x1b_Gi=31,";
constexpr std::string_view kKittyAnswer = "\x1b_Gi=31;OK\x1b\\";
constexpr std::string_view kAttributesQuery = "\x1b[c";
// A VT340's attributes, with sixels (4); and without them.
constexpr std::string_view kAttributesWithSixels = "\x1b[?63;1;2;4;6;9;15;22c";
constexpr std::string_view kAttributesPlain = "\x1b[?63;1;2;6;9;15;22c";
// A query split between two reads is found in what is kept of the first.
constexpr std::size_t kKeptTail = 16;

bool parse_pair(const char* text, int& first, int& second) {
  return std::sscanf(text, "%dx%d", &first, &second) == 2 && first > 0 && second > 0;
}

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void answer(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote <= 0 && errno != EINTR) return;
    if (wrote > 0) bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

}  // namespace

int main(int argc, char** argv) {
  int columns = 0, rows = 0, cell_width = 0, cell_height = 0;
  if (argc < 7 || !parse_pair(argv[1], columns, rows) || !parse_pair(argv[2], cell_width, cell_height) ||
      std::strcmp(argv[5], "--") != 0) {
    std::fprintf(stderr,
                 "usage: terminal_pty COLUMNSxROWS CELL_WIDTHxCELL_HEIGHT kitty,sixels|none SAVE -- COMMAND...\n");
    return 2;
  }
  std::ofstream save;
  if (std::strcmp(argv[4], "-") != 0) save.open(argv[4], std::ios::binary);
  const std::string_view speaks = argv[3];
  const bool kitty = speaks.find("kitty") != std::string_view::npos;
  const bool sixels = speaks.find("sixels") != std::string_view::npos;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_xpixel = static_cast<unsigned short>(columns * cell_width);
  size.ws_ypixel = static_cast<unsigned short>(rows * cell_height);
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("terminal_pty: forkpty");
    return 1;
  }
  if (child == 0) {
    execvp(argv[6], argv + 6);
    std::perror("terminal_pty: exec");
    _exit(127);
  }
  std::size_t bytes = 0;
  std::string tail;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = read(master, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO: the command and all it started have closed the terminal
    bytes += static_cast<std::size_t>(got);
    if (save.is_open()) save.write(buffer.data(), got);
    // Queries are looked for only where they can be: near a short write's start.
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
    const std::string seen = tail + std::string(chunk.substr(0, std::min<std::size_t>(chunk.size(), 256)));
    if (kitty && count(seen, kKittyQuery) > count(tail, kKittyQuery)) answer(master, kKittyAnswer);
    if (count(seen, kAttributesQuery) > count(tail, kAttributesQuery)) {
      answer(master, sixels ? kAttributesWithSixels : kAttributesPlain);
    }
    tail = std::string(chunk.substr(chunk.size() - std::min(chunk.size(), kKeptTail)));
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - start;
  std::printf("%zu %.2f %.2f\n", bytes, cpu, ran.count());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
