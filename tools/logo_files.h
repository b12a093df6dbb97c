// Writing the intro's two input files: "logo.bin" (a memory image of the
// 64,000 pixels) and "logo.pal" (256 entries of 6-bit red, green, blue).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace relief::tool {

inline constexpr std::size_t kLogoPixels = 320 * 200;
inline constexpr std::size_t kPaletteBytes = 768;

// Marker FDh, segment A000h, offset 0, length 64,000, then the pixels.
std::vector<std::uint8_t> encode_memory_image(std::span<const std::uint8_t> pixels);

// An 8-bit channel value as the nearest of the DAC's 6-bit levels.
constexpr std::uint8_t dac_level(std::uint8_t channel) { return static_cast<std::uint8_t>((channel * 63 + 127) / 255); }

// 8-bit channel values to the DAC's 6-bit levels, rounded to the nearest.
std::array<std::uint8_t, 768> dac_levels_from_colours(std::span<const std::uint8_t, 768> colours);

// "logo.bin" from 64,000 pixels and "logo.pal" from 768 levels, as one pair,
// all or nothing. Throws ToolError.
void write_logo_files(const std::filesystem::path& folder, std::span<const std::uint8_t> pixels,
                      std::span<const std::uint8_t, 768> levels, bool overwrite);

// Throws ToolError when `folder` is not an existing folder.
void require_folder(const std::filesystem::path& folder);

// Throws ToolError naming the first of `names` that exists in `folder`.
void refuse_existing(const std::filesystem::path& folder, std::span<const std::string> names);

}  // namespace relief::tool
