// Symbols fitted cell by cell: the cells whose pixels changed, packed into a
// canvas of a few rows, the rest kept from before.
#include "platform/hosts/terminal/symbol_cells.h"

#include <algorithm>
#include <bit>

#include "platform/hosts/terminal/terminal_picture.h"

namespace relief {

namespace {

// A Pixel's bytes are R, G, B, A in memory where it is packed R | G << 8 | ...
static_assert(std::endian::native == std::endian::little);

// The cells fitted at once: a canvas of up to 64 x 64 of them, a megabyte
// however large the terminal.
constexpr int kCanvasColumns = 64;
constexpr int kCanvasRows = 64;
constexpr std::size_t kCanvasCells = std::size_t{kCanvasColumns} * kCanvasRows;
constexpr std::size_t kPixelsPerCell = std::size_t{kCellPixels} * kCellPixels;
// One-coloured cells remembered: more colours than the intro ever shows.
constexpr std::size_t kOneColourCellsKept = 1 << 16;
constexpr gunichar kSpace = ' ';
constexpr gint kNoColour = -1;

// Blocks and their halves, quarters and borders, all one cell wide and the
// same in every font; ASCII where the locale cannot show them.
constexpr auto kBlockTags = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_BLOCK |
                                                         CHAFA_SYMBOL_TAG_BORDER | CHAFA_SYMBOL_TAG_QUAD |
                                                         CHAFA_SYMBOL_TAG_HALF);
constexpr auto kAsciiTags = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_ASCII);

ChafaCanvasMode canvas_mode(ColourDepth colours) {
  switch (colours) {
    case ColourDepth::Direct: return CHAFA_CANVAS_MODE_TRUECOLOR;
    // The 16 colours below 256's cube are the user's to set: not matched against.
    case ColourDepth::Indexed256: return CHAFA_CANVAS_MODE_INDEXED_240;
    case ColourDepth::Indexed16: return CHAFA_CANVAS_MODE_INDEXED_16;
    case ColourDepth::None: break;
  }
  return CHAFA_CANVAS_MODE_FGBG;
}

}  // namespace

SymbolCells::SymbolCells(ColourDepth colours, bool utf8) : colours_(colours), symbols_(chafa_symbol_map_new()) {
  chafa_symbol_map_add_by_tags(symbols_, utf8 ? kBlockTags : kAsciiTags);
  chafa_symbol_map_remove_by_tags(symbols_,
                                  static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
}

SymbolCells::~SymbolCells() {
  for (ChafaCanvas* canvas : canvases_) {
    if (canvas != nullptr) chafa_canvas_unref(canvas);
  }
  chafa_symbol_map_unref(symbols_);
}

ChafaCanvas* SymbolCells::new_canvas(int columns, int rows) const {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, columns, rows);
  chafa_canvas_config_set_cell_geometry(config, kCellPixels, kCellPixels);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
  chafa_canvas_config_set_symbol_map(config, symbols_);
  chafa_canvas_config_set_canvas_mode(config, canvas_mode(colours_));
  // Preprocessing looks at the whole picture; each cell must be fitted by its own pixels.
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  return canvas;
}

SymbolCell SymbolCells::cell_at(ChafaCanvas* canvas, int x, int y) const {
  SymbolCell cell;
  cell.symbol = chafa_canvas_get_char_at(canvas, x, y);
  if (colours_ == ColourDepth::Direct) {
    chafa_canvas_get_colors_at(canvas, x, y, &cell.foreground, &cell.background);
  } else {
    chafa_canvas_get_raw_colors_at(canvas, x, y, &cell.foreground, &cell.background);
  }
  // A space shows only its background; what libchafa leaves as its
  // foreground depends on the canvas around it.
  if (cell.symbol == kSpace) cell.foreground = kNoColour;
  return cell;
}

void SymbolCells::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  column_sources_ = nearest_source(columns * kCellPixels, kScreenWidth);
  row_sources_ = nearest_source(rows * kCellPixels, kScreenHeight);
  const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  fitted_pixels_.assign(cells * kPixelsPerCell, 0);
  cells_.assign(cells, SymbolCell{});
  known_.assign(cells, false);
}

std::vector<SymbolCell> SymbolCells::draw_whole(const DisplayFrame& frame, int columns, int rows) const {
  const std::vector<int> column_sources = nearest_source(columns * kCellPixels, kScreenWidth);
  const std::vector<int> row_sources = nearest_source(rows * kCellPixels, kScreenHeight);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(column_sources.size() * row_sources.size() * 3);
  for (const int y : row_sources) {
    for (const int x : column_sources) {
      const std::size_t colour = std::size_t{frame.pixels[static_cast<std::size_t>(y * kScreenWidth + x)]} * 3;
      rgb.insert(rgb.end(), frame.colours.begin() + static_cast<std::ptrdiff_t>(colour),
                 frame.colours.begin() + static_cast<std::ptrdiff_t>(colour + 3));
    }
  }
  ChafaCanvas* canvas = new_canvas(columns, rows);
  const auto width = static_cast<gint>(column_sources.size());
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, rgb.data(), width, static_cast<gint>(row_sources.size()),
                               width * 3);
  std::vector<SymbolCell> cells;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) cells.push_back(cell_at(canvas, x, y));
  }
  chafa_canvas_unref(canvas);
  return cells;
}

const std::vector<SymbolCell>& SymbolCells::draw(const DisplayFrame& frame, int columns, int rows) {
  if (columns != columns_ || rows != rows_) resize(columns, rows);
  if (one_colour_cells_.size() > kOneColourCellsKept) one_colour_cells_.clear();
  std::array<Pixel, 256> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = Pixel{frame.colours[i * 3]} | Pixel{frame.colours[i * 3 + 1]} << 8 |
                 Pixel{frame.colours[i * 3 + 2]} << 16 | Pixel{0xFF} << 24;
  }
  std::vector<Queued> queued;
  std::unordered_map<Pixel, std::vector<std::size_t>> one_colour_queued;
  std::size_t cell = 0;
  for (std::size_t row = 0; row < static_cast<std::size_t>(rows); ++row) {
    for (std::size_t column = 0; column < static_cast<std::size_t>(columns); ++column, ++cell) {
      Pixel* fitted = fitted_pixels_.data() + cell * kPixelsPerCell;
      const int* sources = column_sources_.data() + column * kCellPixels;
      const Pixel first = palette[frame.pixels[static_cast<std::size_t>(row_sources_[row * kCellPixels] * kScreenWidth +
                                                                        sources[0])]];
      bool same = known_[cell];
      bool one_colour = true;
      for (std::size_t y = 0; y < kCellPixels; ++y) {
        const std::uint8_t* source =
            frame.pixels.data() + static_cast<std::size_t>(row_sources_[row * kCellPixels + y]) * kScreenWidth;
        for (std::size_t x = 0; x < kCellPixels; ++x, ++fitted) {
          const Pixel pixel = palette[source[sources[x]]];
          same = same && *fitted == pixel;
          one_colour = one_colour && pixel == first;
          *fitted = pixel;
        }
      }
      if (same) continue;
      known_[cell] = true;
      if (one_colour) {
        // A colour fitted before, or fitted once for all the cells of it in this frame.
        const auto kept = one_colour_cells_.find(first);
        if (kept != one_colour_cells_.end()) {
          cells_[cell] = kept->second;
        } else {
          if (!one_colour_queued.contains(first)) queued.push_back({cell, true});
          one_colour_queued[first].push_back(cell);
        }
        continue;
      }
      queued.push_back({cell, false});
    }
  }
  fit(queued);
  for (const auto& [colour, cells] : one_colour_queued) {
    for (const std::size_t same : cells) cells_[same] = one_colour_cells_.at(colour);
  }
  return cells_;
}

// Packs the queued cells' pixels side by side, a canvas at a time, and takes their fitted cells.
void SymbolCells::fit(const std::vector<Queued>& queued) {
  if (canvases_.empty()) canvases_.assign(kCanvasRows, nullptr);
  constexpr std::size_t kRowPixels = std::size_t{kCanvasColumns} * kCellPixels;
  for (std::size_t start = 0; start < queued.size(); start += kCanvasCells) {
    const std::size_t count = std::min(kCanvasCells, queued.size() - start);
    const auto rows = static_cast<int>((count + kCanvasColumns - 1) / kCanvasColumns);
    ChafaCanvas*& canvas = canvases_[static_cast<std::size_t>(rows - 1)];
    if (canvas == nullptr) canvas = new_canvas(kCanvasColumns, rows);
    canvas_pixels_.resize(kRowPixels * static_cast<std::size_t>(rows) * kCellPixels);
    for (std::size_t slot = 0; slot < count; ++slot) {
      const Pixel* pixels = fitted_pixels_.data() + queued[start + slot].cell * kPixelsPerCell;
      Pixel* target = canvas_pixels_.data() + (slot / kCanvasColumns) * kRowPixels * kCellPixels +
                      (slot % kCanvasColumns) * kCellPixels;
      for (std::size_t y = 0; y < kCellPixels; ++y) {
        std::copy_n(pixels + y * kCellPixels, kCellPixels, target + y * kRowPixels);
      }
    }
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                                 reinterpret_cast<const guint8*>(canvas_pixels_.data()),
                                 static_cast<gint>(kRowPixels), rows * kCellPixels,
                                 static_cast<gint>(kRowPixels * sizeof(Pixel)));
    for (std::size_t slot = 0; slot < count; ++slot) {
      const Queued& cell = queued[start + slot];
      cells_[cell.cell] = cell_at(canvas, static_cast<int>(slot % kCanvasColumns), static_cast<int>(slot / kCanvasColumns));
      if (cell.one_colour) one_colour_cells_[fitted_pixels_[cell.cell * kPixelsPerCell]] = cells_[cell.cell];
    }
  }
}

}  // namespace relief
