// Temporaries' names: whose they are, and unlike any other.
#include "tools/output/unique_temporary.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "tools/output/file_steps.h"

namespace relief::tool {

using namespace file_steps;

namespace {

// Makes names that carry the writer's process id and reads that id back from names found in a
// folder. make_unique_temporary builds a name and lets the caller's function create the entry,
// drawing a new name after a collision. remove_stale_temporaries lists a folder, has
// temporary_owner parse the names, and removes the entries whose process no longer exists. Writer
// and parser share these marks, so a change to the form in temporary_name must be matched in
// temporary_owner.
constexpr const char* kTemporaryMark = ".relief-";
constexpr const char* kFramesMark = "frames-";
constexpr const char* kTemporaryEnd = ".tmp";
constexpr int kCreateAttempts = 100;

// "<pid>-<random>": whose it is, and unlike any other of its.
std::string owner_and_chance() {
  // One generator per thread, so that concurrent writers need no lock around it.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  // A 64-bit long prints in at most 20 characters; the dash, eight hex digits and the terminator
  // bring that to 30.
  char text[32];
  std::snprintf(text, sizeof text, "%ld-%08llx", static_cast<long>(getpid()),
                static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
  return text;
}

std::string temporary_name(const std::string& stem) {
  const std::string kind = stem.empty() ? kFramesMark : "";
  return stem + kTemporaryMark + kind + owner_and_chance() + kTemporaryEnd;
}

// The writer's process id, when `name` is one of our temporaries.
std::optional<pid_t> temporary_owner(const std::string& name) {
  const std::string end = kTemporaryEnd;
  if (name.empty() || name[0] != '.' || name.size() <= end.size() ||
      name.compare(name.size() - end.size(), end.size(), end) != 0) {
    return std::nullopt;
  }
  // The last mark counts, because the target's own name may hold one too:
  // ".a.relief-b.relief-12-0000abcd.tmp" gives 12.
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos) return std::nullopt;
  std::size_t at = mark + std::strlen(kTemporaryMark);
  if (name.compare(at, std::strlen(kFramesMark), kFramesMark) == 0) at += std::strlen(kFramesMark);
  // A number no pid_t holds names no process of ours: such a file is not our temporary.
  if (at >= name.size() || name[at] < '0' || name[at] > '9') return std::nullopt;
  pid_t pid = 0;
  const char* end_of_name = name.data() + name.size();
  const auto [after, error] = std::from_chars(name.data() + at, end_of_name, pid);
  if (error != std::errc() || after == end_of_name || *after != '-') return std::nullopt;
  return pid;
}

// Only ESRCH proves the process gone: EPERM means that it runs under another user. Zero and
// negative ids would ask about process groups.
bool process_is_gone(pid_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string make_unique_temporary(const std::string& stem, const std::filesystem::path& folder,
                                  const std::function<int(const std::string& name)>& make) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string name = temporary_name(stem);
    const int error = make(name);
    if (error == 0) return name;
    // Another name helps only against a collision; any other error would come back on each
    // attempt.
    if (error != EEXIST) fail_to_write_in(folder, error);
  }
  fail_to_write_in(folder, EEXIST);
}

void remove_stale_temporaries(int folder_fd) {
  FileDescriptor folder;
  std::vector<std::string> stale;
  for (const std::string& name : names_in(folder_fd, ".", 0, folder)) {
    const std::optional<pid_t> owner = temporary_owner(name);
    if (owner && process_is_gone(*owner)) stale.push_back(name);
  }
  for (const std::string& name : stale) remove_tree(folder_fd, name);
}

}  // namespace relief::tool
