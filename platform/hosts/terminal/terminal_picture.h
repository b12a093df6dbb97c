// The display frame as terminal bytes, through libchafa: picked out of the
// terminal's own protocols (kitty's graphics, sixels, iTerm's inline images)
// or drawn in coloured Unicode blocks where it speaks none. Blocks change
// cell by cell: only the rows that changed are sent, and of each only the
// stretch from its first changed cell to its last.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/display/display_frame.h"

namespace relief {

enum class TerminalProtocol { Auto, Kitty, Sixels, Iterm, Symbols };

// "auto", "kitty", "sixels", "iterm", "symbols".
std::string_view protocol_name(TerminalProtocol protocol);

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

// The largest 4:3 area that fits `size` (the bottom row left free when
// `keep_bottom_row`, so that a picture drawn as pixels never scrolls), for
// cells of the terminal's pixel shape, or twice as tall as wide when it tells none.
CellArea picture_area(TerminalSize size, bool keep_bottom_row);

class TerminalPicture {
 public:
  // The protocol and colours of the terminal that the environment (TERM,
  // COLORTERM and the like) names; `protocol` Auto takes the best it speaks.
  explicit TerminalPicture(TerminalProtocol protocol);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  TerminalProtocol protocol() const;

  // The bytes that take the terminal from what it shows to `frame` at `size`;
  // empty when it shows that already.
  std::string update(const DisplayFrame& frame, TerminalSize size);
  // The screen was cleared: the next update draws everything.
  void forget();
  // Clears the screen, and the images a protocol keeps apart from it; after
  // an image whose bytes were not all sent when `image_cut_off`.
  std::string clear(bool image_cut_off = false) const;

 private:
  struct Chafa;
  std::unique_ptr<Chafa> chafa_;
};

}  // namespace relief
