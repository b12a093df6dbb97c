// Edits from a typed name to the known ones.
#include "platform/text/closest_name.h"

#include <algorithm>
#include <vector>

namespace relief {

namespace {

// Suggestions are for slips of the keyboard, not guesses.
constexpr std::size_t kMostEdits = 2;

// Edits (insertions, deletions, changes, swaps of neighbours) from one text to the other.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      const bool swapped = i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1];
      if (swapped) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> closest_name(std::string_view typed, std::span<const std::string> names) {
  std::optional<std::string> best;
  std::size_t best_edits = kMostEdits + 1;
  for (const std::string& name : names) {
    const std::size_t edits = edit_distance(typed, name);
    if (edits < best_edits && 2 * edits < std::max(typed.size(), name.size())) {
      best = name;
      best_edits = edits;
    }
  }
  return best;
}

}  // namespace relief
