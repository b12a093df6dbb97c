// Writing the intro's two input files: "logo.bin" (a memory image of the
// 64,000 pixels) and "logo.pal" (256 entries of 6-bit red, green, blue).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/vga/screen_format.h"

namespace relief::tool {

// An 8-bit channel value as the nearest of the DAC's 6-bit levels.
constexpr std::uint8_t dac_level(std::uint8_t channel) { return static_cast<std::uint8_t>((channel * 63 + 127) / 255); }

// 8-bit channel values to the DAC's 6-bit levels, rounded to the nearest.
DacLevels dac_levels_from_colours(std::span<const std::uint8_t, kPaletteBytes> colours);

// One file to put into a folder under `name`.
struct FileToWrite {
  std::string name;
  std::span<const std::uint8_t> bytes;
};

// Writes every file through a temporary file and a rename, so an interrupted
// write leaves no half-written file. Without `overwrite`, refuses when any
// target exists, before writing anything. All temporaries are complete before
// the first rename, so a failure leaves no new file behind. Throws ToolError.
void write_files_atomically(const std::filesystem::path& folder, std::span<const FileToWrite> files, bool overwrite);

void write_file_atomically(const std::filesystem::path& folder, const std::string& name,
                           std::span<const std::uint8_t> bytes, bool overwrite);

// "logo.bin" from 64,000 pixels and "logo.pal" from 768 levels, as one pair.
void write_logo_files(const std::filesystem::path& folder, std::span<const std::uint8_t> pixels,
                      std::span<const std::uint8_t, kDacLevels> levels, bool overwrite);

// Throws ToolError when `folder` is not an existing folder.
void require_folder(const std::filesystem::path& folder);

// Throws ToolError naming the first of `names` that exists in `folder`.
void refuse_existing(const std::filesystem::path& folder, std::span<const std::string> names);

}  // namespace relief::tool
