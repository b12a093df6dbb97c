// Frames to terminal bytes with libchafa's canvas and its terminal database.
#include "platform/hosts/terminal/terminal_picture.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace relief {

namespace {

// A cell twice as tall as wide: most terminal fonts' shape.
constexpr int kCellWidthGuess = 10;
constexpr int kCellHeightGuess = 20;

// Fitting symbols to 8,000 cells takes one core about 25 ms: two threads
// keep up with most of the intro's pictures at 160 x 50 without taking every
// core the machine has, as libchafa would by itself.
constexpr int kChafaThreads = 2;

// What the symbols draw with: blocks and their halves, quarters and borders,
// all one cell wide and the same in every font.
constexpr auto kSymbolTags = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_BLOCK |
                                                          CHAFA_SYMBOL_TAG_BORDER | CHAFA_SYMBOL_TAG_QUAD |
                                                          CHAFA_SYMBOL_TAG_HALF);

constexpr std::string_view kStringTerminator = "\x1b\\";

// Kitty keeps every image it was sent until told to let it go.
constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d\x1b\\";

// One character cell as read back from the canvas or as last sent. Symbol 0 is not something a
// drawn cell holds, so a default Cell differs from whatever is drawn and forces that position to
// be sent. A colour of -1 is libchafa's mark for no colour.
struct Cell {
  gunichar symbol = 0;
  gint foreground = -1;
  gint background = -1;
  bool operator==(const Cell&) const = default;
};

// Auto shares the symbols branch just to complete the switch: the constructor has resolved it to a
// real protocol before a canvas is made.
ChafaPixelMode pixel_mode(TerminalProtocol protocol) {
  switch (protocol) {
    case TerminalProtocol::Kitty: return CHAFA_PIXEL_MODE_KITTY;
    case TerminalProtocol::Sixels: return CHAFA_PIXEL_MODE_SIXELS;
    case TerminalProtocol::Iterm: return CHAFA_PIXEL_MODE_ITERM2;
    case TerminalProtocol::Auto:
    case TerminalProtocol::Symbols: break;
  }
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

// The best the terminal speaks, by the sequences its entry holds.
TerminalProtocol best_protocol(const ChafaTermInfo* info) {
  // The order is the preference: an entry that lists both iTerm images and sixels gets iTerm, and
  // one that lists none of the three falls through to symbols.
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) return TerminalProtocol::Kitty;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) return TerminalProtocol::Iterm;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return TerminalProtocol::Sixels;
  return TerminalProtocol::Symbols;
}

// The caller owns the returned reference, which ~Chafa drops. The environment is a copy made by
// GLib, so it is freed here.
ChafaTermInfo* detect_terminal() {
  gchar** environment = g_get_environ();
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
  g_strfreev(environment);
  return info;
}

// libchafa's emit calls return the position after their last byte and add no terminator, so the
// length has to come from the two pointers.
void append(std::string& out, const gchar* begin, const gchar* end) {
  out.append(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

std::string_view protocol_name(TerminalProtocol protocol) {
  switch (protocol) {
    case TerminalProtocol::Auto: return "auto";
    case TerminalProtocol::Kitty: return "kitty";
    case TerminalProtocol::Sixels: return "sixels";
    case TerminalProtocol::Iterm: return "iterm";
    case TerminalProtocol::Symbols: return "symbols";
  }
  return "auto";
}

// Fits by width first, then by height if that is too tall. An 80 x 24 terminal without pixel
// sizes, bottom row kept: the full width asks for 2440 / 80 = 30 rows, 23 are free, so the columns
// become 1855 / 30 = 61, placed at column 9, row 0.
CellArea picture_area(TerminalSize size, bool keep_bottom_row) {
  const bool knows_pixels = size.width_px > 0 && size.height_px > 0 && size.columns > 0 && size.rows > 0;
  const long cell_width = knows_pixels ? size.width_px / size.columns : kCellWidthGuess;
  const long cell_height = knows_pixels ? size.height_px / size.rows : kCellHeightGuess;
  const int rows_free = std::max(1, keep_bottom_row ? size.rows - 1 : size.rows);
  // Width / height in pixels is 4 / 3: rows * cell_height * 4 = columns * cell_width * 3.
  long columns = size.columns;
  // Adding half the divisor before dividing rounds to the nearest row instead of down.
  long rows = (columns * cell_width * 3 + cell_height * 2) / (cell_height * 4);
  if (rows > rows_free) {
    rows = rows_free;
    // The same ratio solved for columns, again rounded to nearest; the min keeps that rounding
    // from passing the terminal's edge.
    columns = std::min<long>(size.columns, (rows * cell_height * 4 + cell_width * 3 / 2) / (cell_width * 3));
  }
  CellArea area;
  // At least one cell each way, so a canvas can be made even for a size of zero.
  area.columns = static_cast<int>(std::max(1L, columns));
  area.rows = static_cast<int>(std::max(1L, rows));
  area.column = (size.columns - area.columns) / 2;
  // Centred in the free rows, not in all of them, so a kept bottom row stays outside the area.
  area.row = (rows_free - area.rows) / 2;
  return area;
}

// Holds the libchafa objects and a record of what the terminal shows. The record describes the
// terminal once the bytes returned so far have arrived in full and in order; a caller that drops
// some must clear the screen and call forget().
struct TerminalPicture::Chafa {
  TerminalProtocol protocol = TerminalProtocol::Symbols;
  ChafaTermInfo* info = nullptr;
  ChafaSymbolMap* symbols = nullptr;
  // Decides three things that must agree: the canvas mode, whether a Cell's colours are packed RGB
  // or palette indices, and which colour sequence is sent.
  bool direct_colour = true;
  // What the terminal shows now, as far as this knows.
  bool known = false;
  TerminalSize size;
  CellArea area;
  DisplayFrame frame;
  // Row by row, area.columns to a row; empty until the first symbol update and again after
  // forget().
  std::vector<Cell> cells;
  std::optional<Cell> attributes;  // the colours the terminal draws with now, when known (symbol unused)
  // Scratch for draw(), kept here so that a frame does not allocate it anew.
  std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(kScreenBytes * 3);

  ChafaCanvas* canvas = nullptr;
  // With canvas_terminal, the key that the present canvas was made for.
  CellArea canvas_area;
  TerminalSize canvas_terminal;

  ~Chafa() {
    if (canvas != nullptr) chafa_canvas_unref(canvas);
    if (symbols != nullptr) chafa_symbol_map_unref(symbols);
    if (info != nullptr) chafa_term_info_unref(info);
  }

  // The canvas for `where`, made once for each place and size: making one
  // costs as much as drawing on it.
  ChafaCanvas* canvas_for(CellArea where, TerminalSize terminal) {
    if (canvas != nullptr && canvas_area == where && canvas_terminal == terminal) return canvas;
    if (canvas != nullptr) chafa_canvas_unref(canvas);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, where.columns, where.rows);
    chafa_canvas_config_set_pixel_mode(config, pixel_mode(protocol));
    // Symbols need a map and a colour mode; the pixel protocols instead need a cell's size in
    // pixels, which sets how large an image fills the area.
    if (protocol == TerminalProtocol::Symbols) {
      chafa_canvas_config_set_symbol_map(config, symbols);
      chafa_canvas_config_set_canvas_mode(config,
                                          direct_colour ? CHAFA_CANVAS_MODE_TRUECOLOR : CHAFA_CANVAS_MODE_INDEXED_256);
    } else {
      const bool knows_pixels = terminal.width_px > 0 && terminal.height_px > 0;
      chafa_canvas_config_set_cell_geometry(config, knows_pixels ? terminal.width_px / terminal.columns : kCellWidthGuess,
                                            knows_pixels ? terminal.height_px / terminal.rows : kCellHeightGuess);
    }
    canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    canvas_area = where;
    canvas_terminal = terminal;
    return canvas;
  }

  // Expands palette indices to RGB and lets libchafa scale the screen to the canvas. The canvas
  // returned still belongs to this struct and lasts until canvas_for replaces it.
  ChafaCanvas* draw(const DisplayFrame& picture, CellArea where, TerminalSize terminal) {
    ChafaCanvas* target = canvas_for(where, terminal);
    for (std::size_t i = 0; i < kScreenBytes; ++i) {
      // Three bytes to a palette entry: index 5 takes bytes 15 to 17.
      const std::size_t colour = std::size_t{picture.pixels[i]} * 3;
      std::copy_n(picture.colours.begin() + static_cast<std::ptrdiff_t>(colour), 3,
                  rgb.begin() + static_cast<std::ptrdiff_t>(i * 3));
    }
    chafa_canvas_draw_all_pixels(target, CHAFA_PIXEL_RGB8, rgb.data(), kScreenWidth, kScreenHeight, kScreenWidth * 3);
    return target;
  }

  // Column and row count from zero, as CellArea does; libchafa converts them to the terminal's
  // count from one.
  void move_to(std::string& out, int column, int row) const {
    std::array<gchar, CHAFA_TERM_SEQ_LENGTH_MAX> seq{};
    append(out, seq.data(),
           chafa_term_info_emit_cursor_to_pos(info, seq.data(), static_cast<guint>(column), static_cast<guint>(row)));
  }

  void set_colours(std::string& out, const Cell& cell) {
    // Compares the colours alone, so a run of cells in the same colours costs one sequence.
    if (attributes && attributes->foreground == cell.foreground && attributes->background == cell.background) return;
    std::array<gchar, CHAFA_TERM_SEQ_LENGTH_MAX> seq{};
    // Packed colours are 0xRRGGBB: 0xFF8000 gives 255, 128 and 0 for shifts 16, 8 and 0. A palette
    // index sits in the lowest byte.
    const auto channel = [](gint packed, int shift) { return static_cast<guint8>((packed >> shift) & 0xFF); };
    // No colour (-1) is drawn as 0; without this its bits would read as 255 in each channel.
    const gint fg = std::max(cell.foreground, 0);
    const gint bg = std::max(cell.background, 0);
    const gchar* end = direct_colour
                           ? chafa_term_info_emit_set_color_fgbg_direct(info, seq.data(), channel(fg, 16),
                                                                        channel(fg, 8), channel(fg, 0), channel(bg, 16),
                                                                        channel(bg, 8), channel(bg, 0))
                           : chafa_term_info_emit_set_color_fgbg_256(info, seq.data(), channel(fg, 0), channel(bg, 0));
    append(out, seq.data(), end);
    attributes = cell;
  }

  // Only the cells that differ from what the terminal shows, row by row.
  std::string update_symbols(ChafaCanvas* drawn) {
    const std::size_t width = static_cast<std::size_t>(area.columns);
    std::vector<Cell> next(width * static_cast<std::size_t>(area.rows));
    for (int y = 0; y < area.rows; ++y) {
      for (int x = 0; x < area.columns; ++x) {
        Cell& cell = next[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
        cell.symbol = chafa_canvas_get_char_at(drawn, x, y);
        if (direct_colour) {
          chafa_canvas_get_colors_at(drawn, x, y, &cell.foreground, &cell.background);
        } else {
          chafa_canvas_get_raw_colors_at(drawn, x, y, &cell.foreground, &cell.background);
        }
      }
    }
    // Comparing the count is enough, because update() calls forget() when the area changes, which
    // empties the old cells.
    if (cells.size() != next.size()) cells.assign(next.size(), Cell{});
    std::string out;
    for (std::size_t y = 0; y < static_cast<std::size_t>(area.rows); ++y) {
      const auto row = next.begin() + static_cast<std::ptrdiff_t>(y * width);
      const auto shown = cells.begin() + static_cast<std::ptrdiff_t>(y * width);
      const auto [first, first_shown] = std::mismatch(row, row + static_cast<std::ptrdiff_t>(width), shown);
      if (first == row + static_cast<std::ptrdiff_t>(width)) continue;
      // Searches back from the row's end, no further than the first difference. With changes at
      // columns 3 and 7, the stretch is 3 up to 8: five cells, the unchanged ones between
      // included, after a single cursor move.
      const auto last = std::mismatch(std::make_reverse_iterator(row + static_cast<std::ptrdiff_t>(width)),
                                      std::make_reverse_iterator(first),
                                      std::make_reverse_iterator(shown + static_cast<std::ptrdiff_t>(width)))
                            .first.base();
      // One move per row suffices because the symbols are one cell wide and the cursor advances
      // with them.
      move_to(out, area.column + static_cast<int>(first - row), area.row + static_cast<int>(y));
      for (auto cell = first; cell != last; ++cell) {
        set_colours(out, *cell);
        std::array<gchar, 8> utf8{};
        out.append(utf8.data(), static_cast<std::size_t>(g_unichar_to_utf8(cell->symbol, utf8.data())));
      }
      std::copy(first, last, first_shown);
    }
    return out;
  }

  // Sends the whole image again; nothing is compared by cell here. For kitty the previous image is
  // deleted first, or they would pile up.
  std::string update_pixels(ChafaCanvas* drawn) {
    std::string out;
    if (protocol == TerminalProtocol::Kitty) out += kKittyDeleteAll;
    move_to(out, area.column, area.row);
    GString* image = chafa_canvas_print(drawn, info);
    out.append(image->str, image->len);
    g_string_free(image, TRUE);
    return out;
  }
};

TerminalPicture::TerminalPicture(TerminalProtocol protocol) : chafa_(std::make_unique<Chafa>()) {
  chafa_set_n_threads(kChafaThreads);
  chafa_->info = detect_terminal();
  // Chosen before the fallback's sequences are merged in below, so Auto judges by the detected
  // entry alone.
  chafa_->protocol = protocol == TerminalProtocol::Auto ? best_protocol(chafa_->info) : protocol;
  // A protocol asked for by name is spoken even where the entry does not list it.
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  chafa_term_info_supplement(chafa_->info, fallback);
  chafa_term_info_unref(fallback);
  chafa_->direct_colour = chafa_term_info_have_seq(chafa_->info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT);
  chafa_->symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(chafa_->symbols, kSymbolTags);
  // Taken out after the adding, since a symbol may carry several tags; update_symbols relies on
  // one cell per symbol.
  chafa_symbol_map_remove_by_tags(chafa_->symbols,
                                  static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
}

// Defined here, where Chafa is complete, as unique_ptr needs to delete it.
TerminalPicture::~TerminalPicture() = default;

TerminalProtocol TerminalPicture::protocol() const { return chafa_->protocol; }

std::string TerminalPicture::update(const DisplayFrame& frame, TerminalSize size) {
  Chafa& chafa = *chafa_;
  const bool symbols = chafa.protocol == TerminalProtocol::Symbols;
  const CellArea area = picture_area(size, !symbols);
  if (chafa.known && chafa.size == size && chafa.frame == frame) return {};
  std::string out;
  // A new size or place would leave parts of the old picture behind, so the screen is cleared and
  // the record emptied before the new one is noted.
  if (chafa.known && (chafa.size != size || chafa.area != area)) {
    out = clear();
    forget();
  }
  chafa.size = size;
  chafa.area = area;
  chafa.frame = frame;
  chafa.known = true;
  ChafaCanvas* drawn = chafa.draw(frame, area, size);
  out += symbols ? chafa.update_symbols(drawn) : chafa.update_pixels(drawn);
  return out;
}

// Size, area and frame may stay stale, as update() does not consult them while known is false. The
// canvas is kept for reuse.
void TerminalPicture::forget() {
  chafa_->known = false;
  chafa_->cells.clear();
  chafa_->attributes.reset();
}

// Changes nothing in the record, so the bytes can be prepared ahead as a farewell; whoever sends
// them and draws on must also call forget().
std::string TerminalPicture::clear(bool image_cut_off) const {
  std::string out;
  // An image cut off part way leaves the terminal inside its string: end it.
  if (image_cut_off && chafa_->protocol != TerminalProtocol::Symbols) out += kStringTerminator;
  // Follows the terminator, since inside an unfinished string the delete would be swallowed as
  // image data.
  if (chafa_->protocol == TerminalProtocol::Kitty) out += kKittyDeleteAll;
  std::array<gchar, CHAFA_TERM_SEQ_LENGTH_MAX> seq{};
  // Attributes are reset before the clear because many terminals fill cleared cells with the
  // current background.
  append(out, seq.data(), chafa_term_info_emit_reset_attributes(chafa_->info, seq.data()));
  append(out, seq.data(), chafa_term_info_emit_clear(chafa_->info, seq.data()));
  return out;
}

}  // namespace relief
