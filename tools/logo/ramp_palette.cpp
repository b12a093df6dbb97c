// Parsing ramp colour lists and interpolating them into palettes.
#include "tools/logo/ramp_palette.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "tools/base/tool_error.h"
#include "tools/logo/brightness.h"

namespace relief::tool {

namespace {

struct NamedColour {
  std::string_view name;
  std::uint8_t red, green, blue;
};

// Names must be in lower case here, since parse_colour lowers the user's text before comparing.
constexpr NamedColour kNamedColours[] = {
    {"black", 0, 0, 0},    {"white", 255, 255, 255}, {"grey", 128, 128, 128}, {"gray", 128, 128, 128},
    {"red", 255, 0, 0},    {"green", 0, 128, 0},     {"blue", 0, 0, 255},     {"yellow", 255, 255, 0},
    {"cyan", 0, 255, 255}, {"magenta", 255, 0, 255},
};

// Blank text gives an empty view. " red " has its first letter at 1 and its last at 3, so 3
// characters are kept.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string lower(std::string_view text) {
  std::string result(text);
  // The parameter is unsigned char because tolower is undefined for negative values other than
  // EOF.
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// Takes one or two digits, so the result fits a byte, and leaves `value` alone on failure. The
// whole text must be used up, which refuses "1g".
bool parse_hex(std::string_view digits, std::uint8_t& value) {
  unsigned parsed = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed, 16);
  if (error != std::errc{} || end != digits.data() + digits.size()) return false;
  // A single digit is doubled, as in #rgb: c is 12, and 12 * 17 = 204, which is cc.
  value = static_cast<std::uint8_t>(digits.size() == 1 ? parsed * 17 : parsed);
  return true;
}

// On failure `stop` may already hold some channels, so callers must not use it then.
bool parse_colour(std::string_view text, RampStop& stop) {
  const std::string name = lower(text);
  for (const NamedColour& colour : kNamedColours) {
    if (colour.name == name) {
      stop.red = colour.red;
      stop.green = colour.green;
      stop.blue = colour.blue;
      return true;
    }
  }
  // The length is tested before text[0] is read, which also keeps empty text out.
  if (text.size() != 4 && text.size() != 7) return false;
  if (text[0] != '#') return false;
  const std::size_t width = text.size() == 4 ? 1 : 2;
  return parse_hex(text.substr(1, width), stop.red) && parse_hex(text.substr(1 + width, width), stop.green) &&
         parse_hex(text.substr(1 + 2 * width, width), stop.blue);
}

// Whole numbers only: "12.5" fails because parsing ends at the point. The result is a double since
// spread entries can be fractional.
std::optional<double> parse_entry(std::string_view text) {
  int entry = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), entry);
  if (error != std::errc{} || end != text.data() + text.size() || entry < 0 || entry > 255) return std::nullopt;
  return entry;
}

// Stops without an entry of their own share the room between their neighbours evenly.
void spread_entries(std::vector<RampStop>& stops, const std::vector<bool>& placed) {
  // Both ends get their entries first, so that each run of unplaced stops has a neighbour on
  // either side. Needs at least one stop; parse_ramp makes sure of two.
  if (!placed.front()) stops.front().entry = 0;
  if (!placed.back()) stops.back().entry = kLastEntry;
  std::size_t from = 0;
  for (std::size_t to = 1; to < stops.size(); ++to) {
    // Walks on to the next stop with a known entry; the last one counts, having just been given
    // its own.
    if (!placed[to] && to + 1 < stops.size()) continue;
    // Five unplaced colours give 255 / 4 = 63.75, so they sit at 0, 63.75, 127.5, 191.25 and 255.
    const double step = (stops[to].entry - stops[from].entry) / static_cast<double>(to - from);
    for (std::size_t k = from + 1; k < to; ++k)
      stops[k].entry = stops[from].entry + step * static_cast<double>(k - from);
    from = to;
  }
}

}  // namespace

// Splits at commas, places the stops through spread_entries and then checks their order, so
// ramp_colours can rely on rising entries.
std::vector<RampStop> parse_ramp(std::string_view text) {
  std::vector<RampStop> stops;
  std::vector<bool> placed;
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a comma the count is npos and the rest is taken. A trailing comma leads to one more
    // round with an empty part, which is refused as a colour.
    const std::string_view part = trimmed(text.substr(0, comma));
    const std::size_t at = part.find('@');
    RampStop stop{std::string(part), 0, 0, 0, 0};
    if (!parse_colour(trimmed(part.substr(0, at)), stop)) {
      throw ToolError("ramp colour '" + std::string(part) +
                      "' is not a colour (use #rrggbb, #rgb or a name such as black or white)");
    }
    if (at != std::string_view::npos) {
      const std::optional<double> entry = parse_entry(trimmed(part.substr(at + 1)));
      if (!entry) throw ToolError("ramp colour '" + std::string(part) + "' needs an entry 0 to 255 after '@'");
      stop.entry = *entry;
    }
    stops.push_back(stop);
    // Kept in step with `stops`, as an entry of 0 alone cannot tell "@0" from no entry.
    placed.push_back(at != std::string_view::npos);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (stops.size() < 2) throw ToolError("a ramp needs at least two colours, separated by commas");
  spread_entries(stops, placed);
  // Checked after spreading, so entries that were filled in are covered too: "black@255,white"
  // fails because white also lands at 255. Equal entries would make ramp_colours divide by zero.
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (stops[i].entry <= stops[i - 1].entry) {
      throw ToolError("ramp colour '" + stops[i].text + "' must sit at a later entry than '" + stops[i - 1].text + "'");
    }
  }
  return stops;
}

// No entry is split off here, so "red@5" is refused.
RgbPixel parse_colour_text(std::string_view text) {
  RampStop stop{std::string(text), 0, 0, 0, 0};
  if (!parse_colour(trimmed(text), stop)) {
    throw ToolError("'" + std::string(text) + "' is not a colour (use #rrggbb, #rgb or a name such as black or white)");
  }
  return pack_rgb(stop.red, stop.green, stop.blue);
}

// Needs at least one stop, with entries in rising order.
std::array<std::uint8_t, kPaletteBytes> ramp_colours(const std::vector<RampStop>& stops) {
  std::array<std::uint8_t, kPaletteBytes> colours{};
  for (int i = 0; i < 256; ++i) {
    // Finds the first stop at or past i; the one before it is the other end of the blend.
    const auto after = std::find_if(stops.begin(), stops.end(), [i](const RampStop& s) { return s.entry >= i; });
    const RampStop& b = after == stops.end() ? stops.back() : *after;
    // Before the first stop and past the last, both ends are the same stop, so t is 0 and its
    // colour is held.
    const RampStop& a = after == stops.begin() || after == stops.end() ? b : *(after - 1);
    // With black@0 and white@100, entry 25 has t = 0.25 and each channel becomes 63.75, rounded to
    // 64; entries 101 to 255 stay white.
    const double t = &a == &b ? 0 : (i - a.entry) / (b.entry - a.entry);
    const auto mix = [t](std::uint8_t from, std::uint8_t to) {
      return static_cast<std::uint8_t>(std::lround(from + t * (to - from)));
    };
    const auto entry = static_cast<std::size_t>(3 * i);
    colours[entry + 0] = mix(a.red, b.red);
    colours[entry + 1] = mix(a.green, b.green);
    colours[entry + 2] = mix(a.blue, b.blue);
  }
  return colours;
}

// Compares neighbours only, and equal brightness passes. Black, white, grey gives 2; fewer than
// two stops give none.
std::optional<std::size_t> first_darker_stop(const std::vector<RampStop>& stops) {
  for (std::size_t i = 1; i < stops.size(); ++i) {
    const RampStop& before = stops[i - 1];
    const RampStop& stop = stops[i];
    if (weighted_brightness(stop.red, stop.green, stop.blue) <
        weighted_brightness(before.red, before.green, before.blue)) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace relief::tool
