// The machine models.
#include "platform/machine_models.h"

#include <array>
#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/text/closest_name.h"

namespace relief {

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Rounded to the nearest tick (1/25.175 ns).
constexpr EmulatedTime ticks_for(std::int64_t nanoseconds) {
  // The product comes before the division, since a time below one second divided first would give
  // 0. Half the divisor added turns truncation into rounding, which holds for times of zero or
  // more.
  return (nanoseconds * kTicksPerSecond + kNanosecondsPerSecond / 2) / kNanosecondsPerSecond;
}

// ISA cards take about a microsecond per I/O cycle; local-bus and PCI cards
// answer faster, and a faster CPU runs the probe's loop around each store
// faster still.
constexpr std::array kModels{
    MachineModel{"386sx16", "16 MHz 386SX, 16-bit ISA VGA", 1000, 1000},
    MachineModel{"386dx40", "40 MHz 386DX, 16-bit ISA VGA", 500, 1000},
    MachineModel{"486sx25", "25 MHz 486SX, 16-bit ISA VGA", 230, 1000},
    MachineModel{"486dx33", "33 MHz 486DX, VESA local-bus VGA", 200, 500},
    MachineModel{"486dx2-66", "66 MHz 486DX2, VESA local-bus VGA", 100, 400},
    MachineModel{"pentium100", "100 MHz Pentium, PCI VGA", 50, 300},
};

std::string lowercase(std::string_view text) {
  std::string lower(text);
  // The lambda takes unsigned char because std::tolower is undefined for a negative char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

// Only the typed text is folded, so names in kModels must be lower case to be found. The pointer
// goes into the static table and stays valid.
const MachineModel* find_machine_model(std::string_view name) {
  const std::string lower = lowercase(name);
  for (const MachineModel& model : kModels) {
    if (lower == model.name) return &model;
  }
  return nullptr;
}

std::vector<std::string> machine_suggestions(std::string_view typed) {
  const std::string lower = lowercase(typed);
  std::vector<std::string> names;
  for (const MachineModel& model : kModels) names.emplace_back(model.name);
  std::vector<std::string> starting;
  // Every name starts with an empty text, so without this test one would suggest the whole table.
  if (!lower.empty()) {
    std::copy_if(names.begin(), names.end(), std::back_inserter(starting),
                 [&lower](const std::string& name) { return name.starts_with(lower); });
  }
  // Prefix matches win over edit distance: "486" gives all three 486 models, while "486dx34"
  // starts none and falls through to 486dx33, one edit away.
  if (!starting.empty()) return starting;
  if (const std::optional<std::string> closest = closest_name(lower, names)) return {*closest};
  return {};
}

std::string machine_did_you_mean(std::string_view typed) {
  const std::vector<std::string> names = machine_suggestions(typed);
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The first name is tested first, so a lone name gets no " or "; three read "'a', 'b' or 'c'".
    text += (i == 0 ? "; did you mean '" : i + 1 == names.size() ? " or '" : ", '") + names[i] + "'";
  }
  return names.empty() ? "" : text + "?";
}

AccessCosts MachineModel::costs() const { return AccessCosts{ticks_for(store_ns), ticks_for(port_access_ns)}; }

std::string machine_model_names() {
  std::string names;
  for (const MachineModel& model : kModels) names += (names.empty() ? "" : ", ") + std::string(model.name);
  return names;
}

std::span<const MachineModel> machine_models() { return kModels; }

std::optional<AccessCosts> machine_costs(std::string_view machine) {
  if (machine.empty()) return AccessCosts{};
  if (const MachineModel* model = find_machine_model(machine)) return model->costs();
  std::int64_t stores_per_second = 0;
  const auto [end, error] = std::from_chars(machine.data(), machine.data() + machine.size(), stores_per_second);
  // Parsing stops at the first non-digit, so "486dx99" yields 486 without an error; only the end
  // pointer shows the leftover text.
  if (error != std::errc{} || end != machine.data() + machine.size()) return std::nullopt;
  // The lower bound also keeps zero and negative divisors out of the division below.
  if (stores_per_second < kSlowestStoresPerSecond || stores_per_second > kFastestStoresPerSecond) return std::nullopt;
  // Rounded to the nearest tick, so a rate above twice kTicksPerSecond costs 0.
  const EmulatedTime cost = (kTicksPerSecond + stores_per_second / 2) / stores_per_second;
  return AccessCosts{cost, cost};
}

}  // namespace relief
