// An 8x8 bitmap font for text drawn over the emulated graphics screen and on storyboard images.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace relief {

inline constexpr int kGlyphWidth = 8, kGlyphHeight = 8;

// The eight rows of a character's glyph, top to bottom; bit 7 of a row is its leftmost pixel.
// Printable ASCII (32..126) has its own glyph; every other character shows a hollow box.
// Column 7 is always blank and row 7 holds only descenders, so lines of text stay apart.
std::span<const std::uint8_t, kGlyphHeight> glyph_rows(char c);

// Draws `text` with its first glyph's top-left corner at (x, y) into a row-major buffer of one
// colour index per pixel, `width` x `height`. Only glyph pixels are written (the background shows
// through) and anything outside the buffer is clipped. '\r' returns to column x, '\n' moves down
// one line of kGlyphHeight rows, like the BIOS teletype.
void draw_text(std::span<std::uint8_t> pixels, int width, int height, int x, int y,
               std::string_view text, std::uint8_t colour);

}  // namespace relief
