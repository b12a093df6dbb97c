// The display frame as terminal bytes: an image that the terminal scales to
// its cells (kitty's graphics, iTerm's inline images), sixels at the
// terminal's pixel size, or coloured symbols fitted by libchafa where it
// speaks none. Symbols change cell by cell: only the rows that changed are
// sent, and of each only the stretch from its first changed cell to its last.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/display_frame.h"
#include "platform/hosts/terminal/terminal_detection.h"

namespace relief {

// The terminal's size in cells, and in pixels where it tells them (0 when not).
struct TerminalSize {
  int columns = 0;
  int rows = 0;
  int width_px = 0;
  int height_px = 0;
  bool operator==(const TerminalSize&) const = default;
};

// Where the picture goes: a 4:3 block of cells, centred.
struct CellArea {
  int column = 0;
  int row = 0;
  int columns = 0;
  int rows = 0;
  bool operator==(const CellArea&) const = default;
};

// A cell's size in pixels: as the terminal tells it where it tells a whole
// pixel or more, else twice as tall as wide (most fonts' shape).
struct CellPixels {
  int width = 0;
  int height = 0;
};
CellPixels cell_pixels(TerminalSize size);

// The largest 4:3 area that fits `size` (the bottom row left free when
// `keep_bottom_row`, so that a picture drawn as pixels never scrolls), for
// cells of the terminal's pixel shape.
CellArea picture_area(TerminalSize size, bool keep_bottom_row);

// The source pixel nearest the centre of each of `output` pixels across
// `source` ones: nearest-neighbour scaling by whole source pixels.
std::vector<int> nearest_source(int output, int source);

class TerminalPicture {
 public:
  // `protocol` for the terminal that `traits` describe (Auto: the best they
  // name); by default the one that the environment (TERM, COLORTERM, the
  // locale and the like) describes.
  explicit TerminalPicture(TerminalProtocol protocol);
  TerminalPicture(TerminalProtocol protocol, const TerminalTraits& traits);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  TerminalProtocol protocol() const;
  // Where the picture goes in a terminal of `size`: within bounds that keep
  // the player's memory small however large the terminal says it is.
  CellArea area(TerminalSize size) const;

  // The bytes that take the terminal from what it shows to `frame` at `size`;
  // empty when it shows that already.
  std::string update(const DisplayFrame& frame, TerminalSize size);
  // The screen was cleared: the next update draws everything.
  void forget();
  // Clears the screen, and the images a protocol keeps apart from it; after
  // an image whose bytes were not all sent when `image_cut_off`.
  std::string clear(bool image_cut_off = false) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace relief
