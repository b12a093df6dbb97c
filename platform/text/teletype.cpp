// The teletype's cursor, glyphs and scrolling.
#include "platform/text/teletype.h"

#include "platform/text/font8x8.h"

namespace relief {

namespace {

constexpr int kColumns = kScreenWidth / kGlyphWidth;
constexpr int kRows = kScreenHeight / kGlyphHeight;
constexpr std::uint8_t kLeftmostPixel = 0x80;
constexpr std::uint8_t kScrolledInColour = 0;

}  // namespace

// The cursor carries over from one call to the next; outside mode 13 the text is dropped and the
// cursor stays put.
void Teletype::write(VgaAdapter& adapter, std::string_view text) {
  if (adapter.mode() != VideoMode::Graphics320x200) return;
  for (char c : text) put_character(adapter, c);
}

void Teletype::put_character(VgaAdapter& adapter, char c) {
  switch (c) {
    case '\r': column_ = 0; break;
    // The column is kept, so text that should start at the left edge needs a '\r' as well.
    case '\n': next_line(adapter); break;
    default:
      draw_glyph(adapter, c);
      // The wrap comes right after column 39 is drawn, not before the next character, so a '\n'
      // that follows a full row leaves an empty row.
      if (++column_ == kColumns) {
        column_ = 0;
        next_line(adapter);
      }
  }
}

void Teletype::draw_glyph(VgaAdapter& adapter, char c) {
  const auto rows = glyph_rows(c);
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if ((rows[static_cast<std::size_t>(y)] & (kLeftmostPixel >> x)) == 0) continue;
      // Row 1, column 2, y 3, x 4 gives (8 + 3) * 320 + 16 + 4 = 3540. The last cell's last pixel
      // is 63999, which fits 16 bits.
      const int offset = (row_ * kGlyphHeight + y) * kScreenWidth + column_ * kGlyphWidth + x;
      adapter.store_video_byte(static_cast<std::uint16_t>(offset), kTextColour);
    }
  }
}

// Below the last row the screen scrolls up one line.
void Teletype::next_line(VgaAdapter& adapter) {
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  constexpr int kLineBytes = kScreenWidth * kGlyphHeight;
  // Going upwards matters: each byte is read from 2560 further on before the loop overwrites it.
  // From offset 61440 the source lies past the screen, so the bottom row is blanked.
  for (int offset = 0; offset < static_cast<int>(kScreenBytes); ++offset) {
    const int from = offset + kLineBytes;
    const std::uint8_t value = from < static_cast<int>(kScreenBytes)
                                   ? adapter.load_video_byte(static_cast<std::uint16_t>(from))
                                   : kScrolledInColour;
    adapter.store_video_byte(static_cast<std::uint16_t>(offset), value);
  }
}

}  // namespace relief
