// The display frame as cells of symbols, fitted by libchafa: the picture
// scaled by whole source pixels to 8 x 8 pixels a cell, and only the cells
// whose pixels changed fitted again, packed together into a small canvas.
// libchafa fits each cell by its own pixels alone, so the cells are the
// ones it draws from the whole scaled picture, at a fraction of the work.
#pragma once

#include <chafa.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/display/display_frame.h"
#include "platform/hosts/terminal/terminal_detection.h"

namespace relief {

// A cell as libchafa fits it: a symbol in one colour on another, each packed
// RGB in direct colour or the terminal's colour number otherwise; a space
// has only its background (its foreground -1).
struct SymbolCell {
  gunichar symbol = 0;
  gint foreground = -1;
  gint background = -1;
  bool operator==(const SymbolCell&) const = default;
};

// A cell's pixels and the canvas's: 8 x 8.
inline constexpr int kCellPixels = 8;

class SymbolCells {
 public:
  // Colours for `colours`; blocks where the locale is UTF-8, ASCII otherwise.
  SymbolCells(ColourDepth colours, bool utf8);
  ~SymbolCells();
  SymbolCells(const SymbolCells&) = delete;
  SymbolCells& operator=(const SymbolCells&) = delete;

  // The frame in `columns` x `rows` cells, row by row.
  const std::vector<SymbolCell>& draw(const DisplayFrame& frame, int columns, int rows);
  // The same cells fitted by libchafa from the whole scaled picture at once:
  // what draw() gives, at the full price.
  std::vector<SymbolCell> draw_whole(const DisplayFrame& frame, int columns, int rows) const;

 private:
  using Pixel = std::uint32_t;  // R, G, B, 255 in memory order: libchafa's RGBA8
  struct Queued {
    std::size_t cell;
    bool one_colour;
  };
  void resize(int columns, int rows);
  ChafaCanvas* new_canvas(int columns, int rows) const;
  SymbolCell cell_at(ChafaCanvas* canvas, int x, int y) const;
  void fit(const std::vector<Queued>& queued);

  ColourDepth colours_;
  ChafaSymbolMap* symbols_ = nullptr;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<int> column_sources_;
  std::vector<int> row_sources_;
  // Each cell's 64 pixels as last fitted, and what they were fitted to.
  std::vector<Pixel> fitted_pixels_;
  std::vector<SymbolCell> cells_;
  std::vector<bool> known_;
  // One-coloured cells by their colour: across the fades most colours come again.
  std::unordered_map<Pixel, SymbolCell> one_colour_cells_;
  // Canvases for the cells to fit, by their number of rows.
  std::vector<ChafaCanvas*> canvases_;
  std::vector<Pixel> canvas_pixels_;
};

}  // namespace relief
