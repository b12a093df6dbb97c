// Writing the intro's two input files, "logo.bin" and "logo.pal", whose bytes
// logo_bytes.h makes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/posix/file_descriptor.h"
#include "platform/vga/screen_format.h"
#include "tools/logo/logo_bytes.h"
#include "tools/output/atomic_file.h"

namespace relief::tool {

// "logo.bin" from 64,000 pixels and "logo.pal" from 768 levels, as one pair,
// all or nothing, in `folder`, made (with its parents) where it is missing.
// Throws ToolError.
void write_logo_files(const std::filesystem::path& folder, std::span<const std::uint8_t> pixels,
                      std::span<const std::uint8_t, kDacLevels> levels, Overwrite overwrite);

// The folder that plays the intro's current directory. Like the intro's
// current directory it needs only search permission. Throws ToolError.
FileDescriptor open_logo_directory(const std::string& path);

// Throws ToolError when `folder` is not an existing folder.
void require_folder(const std::filesystem::path& folder);

// Throws ToolError when `folder` is there but is no folder; a missing one is
// made when the pair is written.
void refuse_what_is_no_folder(const std::filesystem::path& folder);

// With Refuse, throws ToolError naming the first of `names` that exists in `folder`.
void refuse_existing(const std::filesystem::path& folder, std::span<const std::string> names, Overwrite overwrite);

}  // namespace relief::tool
