// What of a visitor's file reaches the page's run-time: the bytes the intro
// can ever read. The page's memory is fixed; a file of any size takes at
// most a memory image's worth of it, and the run sees no difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace relief {

// The most the intro reads of any file: a memory image's header and the
// 65,535 data bytes its one-word length can give.
inline constexpr std::size_t kMostBytesRead = 7 + 0xFFFF;

// How many of the first bytes of a file `name` of `size` bytes the intro can
// read, given its first bytes `start` (at least a memory image's header of
// them, where the file has that many): of "logo.pal" the 768 the palette
// loader reads, of "logo.bin" the header and the data its length gives, of
// any other file none.
std::size_t bytes_the_intro_reads(std::string_view name, std::span<const std::uint8_t> start, double size);

}  // namespace relief
