// The steps on files that the writers of outputs share: their errors, moves
// that never replace, listing and removing, and folders made for an output.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/posix/file_descriptor.h"

namespace relief::tool::file_steps {

// Throws ToolError "cannot <what> '<path>': <strerror(error)>".
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error);

// Throws ToolError "cannot write in '<folder>': ...", saying what is really
// wrong where a folder that is there takes no new entries (ENOENT: a /proc
// or /sys folder).
[[noreturn]] void fail_to_write_in(const std::filesystem::path& folder, int error);

// The folder `target` goes to ("." for a bare name).
std::filesystem::path folder_of(const std::filesystem::path& target);

bool exists_in(int folder_fd, const std::string& name);

// Writes all of `bytes`; its errors name `shown`.
void write_all(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& shown);

// Moves `from` to `to` in one folder without ever replacing: renameat2's
// RENAME_NOREPLACE, or where the file system cannot promise that, a hard link
// (which fails on an existing name) and an unlink. Returns 0 or an errno.
int move_without_replacing(int folder_fd, const std::string& from, const std::string& to);

// The names in folder `name` of `folder_fd` (nothing where it cannot be
// listed), with the descriptor it was listed through, still open.
std::vector<std::string> names_in(int folder_fd, const char* name, int flags, FileDescriptor& listed);

// Removes `name` and, when it is a folder, all it holds. Links are removed,
// never followed.
void remove_tree(int folder_fd, const std::string& name);

// Runs `writer`; an error that names a temporary path names the user's
// instead: each `from` (the more specific first) becomes its `to`.
struct PathShown {
  std::filesystem::path from;
  std::filesystem::path to;
};
void write_naming_target(const std::function<void()>& writer, std::initializer_list<PathShown> shown);

}  // namespace relief::tool::file_steps
