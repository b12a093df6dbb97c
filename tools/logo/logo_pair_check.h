// The logo pair in a folder as the tool checks it before the intro sees it:
// each file read by the run-time's own open, the picture loader's verdict in
// words, and advice for a pair that is almost right (LOGO.BIN from a DOS
// disk, a PNG named logo.bin). info, web and every command that runs the
// intro take it from here; what the intro loads is in platform/dos/logo_pair.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/logo_pair.h"
#include "platform/interfaces/run_time_services.h"
#include "platform/posix/file_descriptor.h"

namespace relief::tool {

// A logo file as the intro's open finds it: refused with the run-time error
// the open raises, missing, or its size and its first bytes, as many as can
// matter (kLargestLogoFile).
struct LogoFile {
  std::optional<RunTimeErrorCode> refused;
  bool missing = false;
  std::uintmax_t size = 0;
  std::vector<std::uint8_t> bytes;
};

// `name` in `folder`, never written. Throws ToolError naming `shown` when the
// file exists but cannot be read.
LogoFile read_logo_file(const FileDescriptor& folder, std::string_view name, const std::filesystem::path& shown);

// Why the intro refuses a logo.bin of `size` bytes that starts with `bytes`
// (its header and data), or none when it loads it into its picture buffer:
// "its header says 65,000 bytes, more than the intro's 64,402-byte picture
// buffer holds".
std::optional<std::string> picture_refusal(std::span<const std::uint8_t> bytes, std::uintmax_t size);

// "the intro stops with run-time error 54 (\"Bad file mode\")".
std::string intro_stops_with(RunTimeErrorCode code);

// "PNG", "JPEG", "GIF" or "WebP" for a file that starts as such a picture does.
std::optional<std::string_view> picture_kind(std::span<const std::uint8_t> start);

// "found LOGO.BIN: names are case-sensitive here; rename it to logo.bin",
// where `name` is missing from `folder` but a name that differs only in case
// is there.
std::optional<std::string> case_swapped_name(const FileDescriptor& folder, std::string_view name);

// Advice on the folder's pair before a run, one line each: the two files'
// case-swapped names, and a logo.bin that is a picture ("logo.bin: this is a
// PNG picture: make a logo of it with relief-tool convert").
std::vector<std::string> pair_advice(const FileDescriptor& folder);

}  // namespace relief::tool
