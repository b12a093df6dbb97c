// Mode 13's teletype: glyphs, the cursor, scrolling.
#include "platform/vga/bios_teletype.h"

#include "platform/text/font8x8.h"

namespace relief {

namespace {
constexpr int kColumns = kScreenWidth / kGlyphWidth;
constexpr int kRows = kScreenHeight / kGlyphHeight;
constexpr std::uint8_t kLeftmostPixel = 0x80;
constexpr std::uint8_t kScrolledInColour = 0;
}  // namespace

void BiosTeletype::write(std::string_view text) {
  if (adapter_.mode() != VideoMode::Graphics320x200) return;
  for (char c : text) put_character(c);
  // Once for the whole text, after the last character, so the sink gets the finished text without
  // waiting for a retrace.
  adapter_.show_drawn();
}

void BiosTeletype::put_character(char c) {
  switch (c) {
    case '\r': column_ = 0; break;
    case '\n': next_line(); break;
    default:
      draw_glyph(c);
      // A character in column 39 moves the cursor on at once, and in the bottom row that scrolls
      // the screen before anything more is written.
      if (++column_ == kColumns) {
        column_ = 0;
        next_line();
      }
  }
}

void BiosTeletype::draw_glyph(char c) {
  const auto rows = glyph_rows(c);
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      // Clear bits are skipped, not painted, so the picture stays visible around the strokes. For
      // x = 2 the mask is 0x80 >> 2 = 0x20.
      if ((rows[static_cast<std::size_t>(y)] & (kLeftmostPixel >> x)) == 0) continue;
      const int offset = (row_ * kGlyphHeight + y) * kScreenWidth + column_ * kGlyphWidth + x;
      // Where the adapter charges for video stores, each one may also report a retrace, so a sink
      // can be shown a half-drawn glyph.
      adapter_.store_video_byte(static_cast<std::uint16_t>(offset), kTextColour);
    }
  }
}

// Below the last row the screen scrolls up one line.
void BiosTeletype::next_line() {
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  constexpr int kLineBytes = kScreenWidth * kGlyphHeight;
  // row_ stays at 24 while the picture moves up 8 pixel lines. The copy must run from low to high
  // offsets, or it would read bytes it had already replaced.
  for (int offset = 0; offset < static_cast<int>(kScreenBytes); ++offset) {
    const int from = offset + kLineBytes;
    const std::uint8_t value = from < static_cast<int>(kScreenBytes)
                                   ? adapter_.load_video_byte(static_cast<std::uint16_t>(from))
                                   : kScrolledInColour;
    adapter_.store_video_byte(static_cast<std::uint16_t>(offset), value);
  }
}

}  // namespace relief
