// Writing the intro's two input files: "logo.bin" (a memory image of the
// 64,000 pixels) and "logo.pal" (256 entries of 6-bit red, green, blue).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace relief::tool {

inline constexpr std::size_t kLogoPixels = 320 * 200;

// Marker FDh, segment A000h, offset 0, length 64,000, then the pixels.
std::vector<std::uint8_t> encode_memory_image(std::span<const std::uint8_t> pixels);

// 8-bit channel values to the DAC's 6-bit levels, rounded to the nearest.
std::array<std::uint8_t, 768> dac_levels_from_colours(std::span<const std::uint8_t, 768> colours);

// Writes `bytes` to folder/name through a temporary file and a rename, so an
// interrupted write leaves no half-written file. Refuses to replace an
// existing file unless `overwrite`. Throws ToolError.
void write_file_atomically(const std::filesystem::path& folder, const std::string& name,
                           std::span<const std::uint8_t> bytes, bool overwrite);

}  // namespace relief::tool
