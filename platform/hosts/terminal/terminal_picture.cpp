// Frames to terminal bytes: the protocol's image, or symbols placed and
// coloured with libchafa's terminal sequences.
#include "platform/hosts/terminal/terminal_picture.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/hosts/terminal/sixel_image.h"
#include "platform/hosts/terminal/symbol_cells.h"
#include "platform/hosts/terminal/terminal_images.h"

namespace relief {

namespace {

// A cell twice as tall as wide: most terminal fonts' shape.
constexpr CellPixels kCellGuess{10, 20};

// Symbols for at most this many cells, whatever size the terminal says it is
// (a few tens of megabytes): more cells than the picture has pixels to fill.
constexpr int kMostSymbolColumns = 480;
constexpr int kMostSymbolRows = 240;
// Sixels of at most this size (8 x 320 by 8 x 200), centred where they start.
constexpr int kMostSixelWidth = 2560;
constexpr int kMostSixelHeight = 1600;

// Fitting symbols is libchafa's work, on cells packed into small canvases:
// one thread keeps up with the intro's changed cells at 160 x 50.
constexpr int kChafaThreads = 1;

constexpr std::string_view kStringTerminator = "\x1b\\";
// Kitty keeps every image it was sent until told to let it go.
constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d,q=2\x1b\\";
constexpr gunichar kSpace = ' ';
// No cell's colour: what the terminal draws with is not known.
constexpr gint kUnknownColour = -2;

// libchafa's emit calls return the position after their last byte and add no terminator, so the
// length has to come from the two pointers.
void append(std::string& out, const gchar* begin, const gchar* end) {
  out.append(begin, static_cast<std::size_t>(end - begin));
}

// libchafa's entry for the terminal, completed by its fallback entry: the
// sequences that a protocol asked for by name needs even where the entry
// does not list them. What the terminal can show is the traits' to say.
ChafaTermInfo* terminal_sequences() {
  gchar** environment = g_get_environ();
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
  g_strfreev(environment);
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  chafa_term_info_supplement(info, fallback);
  chafa_term_info_unref(fallback);
  return info;
}

// The area within `most` cells of a terminal of `size`, centred in the whole.
CellArea bounded_area(TerminalSize size, bool keep_bottom_row, int most_columns, int most_rows) {
  const CellPixels cell = cell_pixels(size);
  TerminalSize bounded = size;
  bounded.columns = std::min(size.columns, most_columns);
  bounded.rows = std::min(size.rows, most_rows);
  bounded.width_px = bounded.columns * cell.width;
  bounded.height_px = bounded.rows * cell.height;
  CellArea area = picture_area(bounded, keep_bottom_row && bounded.rows == size.rows);
  area.column += (size.columns - bounded.columns) / 2;
  area.row += (size.rows - bounded.rows) / 2;
  return area;
}

}  // namespace

CellPixels cell_pixels(TerminalSize size) {
  // A terminal that tells fewer pixels than cells tells nothing useful (and
  // would give cells of no pixels).
  const bool knows_pixels =
      size.columns > 0 && size.rows > 0 && size.width_px >= size.columns && size.height_px >= size.rows;
  return knows_pixels ? CellPixels{size.width_px / size.columns, size.height_px / size.rows} : kCellGuess;
}

CellArea picture_area(TerminalSize size, bool keep_bottom_row) {
  const CellPixels cell = cell_pixels(size);
  const long cell_width = cell.width;
  const long cell_height = cell.height;
  const int rows_free = std::max(1, keep_bottom_row ? size.rows - 1 : size.rows);
  // Width / height in pixels is 4 / 3: rows * cell_height * 4 = columns * cell_width * 3.
  long columns = size.columns;
  long rows = (columns * cell_width * 3 + cell_height * 2) / (cell_height * 4);
  if (rows > rows_free) {
    rows = rows_free;
    columns = std::min<long>(size.columns, (rows * cell_height * 4 + cell_width * 3 / 2) / (cell_width * 3));
  }
  CellArea area;
  area.columns = static_cast<int>(std::max(1L, columns));
  area.rows = static_cast<int>(std::max(1L, rows));
  area.column = std::max(0, (size.columns - area.columns) / 2);
  area.row = std::max(0, (rows_free - area.rows) / 2);
  return area;
}

std::vector<int> nearest_source(int output, int source) {
  std::vector<int> map(static_cast<std::size_t>(std::max(output, 0)));
  for (std::size_t i = 0; i < map.size(); ++i) {
    // The centre of output pixel i is (i + 1/2) / output of the way across.
    map[i] = static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * source) / (2 * std::int64_t{output}));
  }
  return map;
}

struct TerminalPicture::State {
  TerminalProtocol protocol = TerminalProtocol::Symbols;
  TerminalTraits traits;
  ChafaTermInfo* info = nullptr;
  std::unique_ptr<SymbolCells> symbols;
  // What the terminal shows now, as far as this knows.
  bool known = false;
  TerminalSize size;
  CellArea area;
  DisplayFrame frame;
  std::vector<SymbolCell> cells;
  std::optional<SymbolCell> attributes;  // the colours the terminal draws with now, when known (symbol unused)

  ~State() {
    if (info != nullptr) chafa_term_info_unref(info);
  }

  // Column and row count from zero, as CellArea does; libchafa converts them to the terminal's
  // count from one.
  void move_to(std::string& out, int column, int row) const {
    std::array<gchar, CHAFA_TERM_SEQ_LENGTH_MAX> seq{};
    append(out, seq.data(),
           chafa_term_info_emit_cursor_to_pos(info, seq.data(), static_cast<guint>(column), static_cast<guint>(row)));
  }

  // The colours that `cell` needs, where the terminal does not draw with them
  // already; a space needs only its background.
  void set_colours(std::string& out, const SymbolCell& cell) {
    if (traits.colours == ColourDepth::None) return;
    const bool space = cell.symbol == kSpace;
    const bool same_background = attributes && attributes->background == cell.background;
    if (same_background && (space || attributes->foreground == cell.foreground)) return;
    const auto channel = [](gint packed, int shift) { return static_cast<guint8>((packed >> shift) & 0xFF); };
    const gint fg = std::max(cell.foreground, 0);
    const gint bg = std::max(cell.background, 0);
    std::array<gchar, CHAFA_TERM_SEQ_LENGTH_MAX> seq{};
    const gchar* end = seq.data();
    switch (traits.colours) {
      case ColourDepth::Direct:
        end = space ? chafa_term_info_emit_set_color_bg_direct(info, seq.data(), channel(bg, 16), channel(bg, 8),
                                                               channel(bg, 0))
                    : chafa_term_info_emit_set_color_fgbg_direct(info, seq.data(), channel(fg, 16), channel(fg, 8),
                                                                 channel(fg, 0), channel(bg, 16), channel(bg, 8),
                                                                 channel(bg, 0));
        break;
      case ColourDepth::Indexed256:
        end = space ? chafa_term_info_emit_set_color_bg_256(info, seq.data(), channel(bg, 0))
                    : chafa_term_info_emit_set_color_fgbg_256(info, seq.data(), channel(fg, 0), channel(bg, 0));
        break;
      case ColourDepth::Indexed16:
        end = space ? chafa_term_info_emit_set_color_bg_16(info, seq.data(), channel(bg, 0))
                    : chafa_term_info_emit_set_color_fgbg_16(info, seq.data(), channel(fg, 0), channel(bg, 0));
        break;
      case ColourDepth::None: break;
    }
    append(out, seq.data(), end);
    // A space leaves the foreground as it was, unknown when it was not known.
    const gint foreground = !space ? cell.foreground : attributes ? attributes->foreground : kUnknownColour;
    attributes = SymbolCell{0, foreground, cell.background};
  }

  // Only the cells that differ from what the terminal shows, row by row.
  std::string update_symbols(const std::vector<SymbolCell>& next) {
    const auto width = static_cast<std::ptrdiff_t>(area.columns);
    if (cells.size() != next.size()) cells.assign(next.size(), SymbolCell{});
    std::string out;
    for (std::ptrdiff_t y = 0; y < area.rows; ++y) {
      const auto row = next.begin() + y * width;
      const auto shown = cells.begin() + y * width;
      const auto [first, first_shown] = std::mismatch(row, row + width, shown);
      if (first == row + width) continue;
      const auto last = std::mismatch(std::make_reverse_iterator(row + width), std::make_reverse_iterator(first),
                                      std::make_reverse_iterator(shown + width))
                            .first.base();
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

  // The sixel image's size: the area's pixels, within bounds.
  std::pair<int, int> sixel_size() const {
    const CellPixels cell = cell_pixels(size);
    int width = area.columns * cell.width;
    int height = area.rows * cell.height;
    if (width > kMostSixelWidth || height > kMostSixelHeight) {
      const double shrink = std::min(double{kMostSixelWidth} / width, double{kMostSixelHeight} / height);
      width = std::max(1, static_cast<int>(width * shrink));
      height = std::max(1, static_cast<int>(height * shrink));
    }
    return {width, height};
  }

  std::string update_image() const {
    std::string out;
    move_to(out, area.column, area.row);
    const CellPixels cell = cell_pixels(size);
    switch (protocol) {
      case TerminalProtocol::Kitty: out += kitty_image(frame, image_scale(area, cell.width, cell.height), area); break;
      case TerminalProtocol::Iterm: out += iterm_image(frame, image_scale(area, cell.width, cell.height), area); break;
      case TerminalProtocol::Sixels: {
        const auto [width, height] = sixel_size();
        out += sixel_image(frame, width, height);
        break;
      }
      case TerminalProtocol::Auto:
      case TerminalProtocol::Symbols: break;
    }
    return out;
  }
};

TerminalPicture::TerminalPicture(TerminalProtocol protocol)
    : TerminalPicture(protocol, terminal_traits(current_environment())) {}

TerminalPicture::TerminalPicture(TerminalProtocol protocol, const TerminalTraits& traits)
    : state_(std::make_unique<State>()) {
  chafa_set_n_threads(kChafaThreads);
  state_->traits = traits;
  state_->protocol = protocol == TerminalProtocol::Auto ? traits.protocol : protocol;
  state_->info = terminal_sequences();
  if (state_->protocol == TerminalProtocol::Symbols) {
    state_->symbols = std::make_unique<SymbolCells>(traits.colours, traits.utf8);
  }
}

// Defined here, where Chafa is complete, as unique_ptr needs to delete it.
TerminalPicture::~TerminalPicture() = default;

TerminalProtocol TerminalPicture::protocol() const { return state_->protocol; }

CellArea TerminalPicture::area(TerminalSize size) const {
  if (state_->protocol == TerminalProtocol::Symbols) {
    return bounded_area(size, false, kMostSymbolColumns, kMostSymbolRows);
  }
  return picture_area(size, true);
}

std::string TerminalPicture::update(const DisplayFrame& frame, TerminalSize size) {
  State& state = *state_;
  const CellArea where = area(size);
  if (state.known && state.size == size && state.frame == frame) return {};
  std::string out;
  if (state.known && (state.size != size || state.area != where)) {
    out = clear();
    forget();
  }
  state.size = size;
  state.area = where;
  state.frame = frame;
  state.known = true;
  if (state.symbols) {
    out += state.update_symbols(state.symbols->draw(frame, where.columns, where.rows));
  } else {
    out += state.update_image();
  }
  return out;
}

void TerminalPicture::forget() {
  state_->known = false;
  state_->cells.clear();
  state_->attributes.reset();
}

std::string TerminalPicture::clear(bool image_cut_off) const {
  std::string out;
  // An image cut off part way leaves the terminal inside its string: end it.
  if (image_cut_off && state_->protocol != TerminalProtocol::Symbols) out += kStringTerminator;
  if (state_->protocol == TerminalProtocol::Kitty) out += kKittyDeleteAll;
  std::array<gchar, CHAFA_TERM_SEQ_LENGTH_MAX> seq{};
  append(out, seq.data(), chafa_term_info_emit_reset_attributes(state_->info, seq.data()));
  append(out, seq.data(), chafa_term_info_emit_clear(state_->info, seq.data()));
  return out;
}

}  // namespace relief
