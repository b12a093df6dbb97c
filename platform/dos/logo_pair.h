// What the intro loads of its two files, and why it refuses one: the names,
// how much of each file it can ever read, and the picture loader's verdict on
// a memory image. The run-time's loader, the tool's info, trace, play and web,
// and the page's intake all take it from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/dos/memory_image.h"
#include "platform/vga/screen_format.h"

namespace relief {

inline constexpr std::string_view kPictureFileName = "logo.bin";
inline constexpr std::string_view kPaletteFileName = "logo.pal";

// The largest logo file: a memory image's header and the 65,535 data bytes its
// one-word length can give. No byte past it can change a run.
inline constexpr std::size_t kLargestLogoFile = kMemoryImageHeaderBytes + 0xFFFF;

// Why the loader refuses a memory image: each one is its "Bad file mode".
enum class PictureRefusal {
  ShortHeader,      // fewer than the header's 7 bytes
  NotAMemoryImage,  // the first byte is not the marker 253 (FDh)
  LongerThanRoom,   // the length runs past the block the data goes to
  ShortData,        // fewer data bytes follow than the length says
};

// The loader's check of the header alone, before it reads any data: `header`
// holds as many of the file's first 7 bytes as it has; `room` is how many
// bytes the data may fill. None when it goes on to read `length` bytes.
std::optional<PictureRefusal> refusal_of_header(std::span<const std::uint8_t> header, std::size_t room);

// The whole verdict on a file of `size` bytes whose first bytes are `start`
// (at least its header, where it has one).
std::optional<PictureRefusal> refusal_of_picture(std::span<const std::uint8_t> start, std::uintmax_t size,
                                                 std::size_t room);

// How many of the first bytes of a file `name` of `size` bytes the intro can
// read, given its first bytes `start` (at least a memory image's header of
// them, where the file has that many): of "logo.pal" the 768 the palette
// loader reads, of "logo.bin" the header and the data its length gives, of
// any other file none. Never more than kLargestLogoFile.
std::size_t bytes_the_intro_reads(std::string_view name, std::span<const std::uint8_t> start, std::uintmax_t size);

}  // namespace relief
