// Emulated machine speeds: what one video-memory store and one port access
// cost on a period PC, so the speed probe measures a rating as it did there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vga/vga_adapter.h"

namespace relief {

struct MachineModel {
  std::string_view name;
  std::string_view description;
  // The time the probe's loop takes per store on that machine, bus and loop together.
  std::int64_t store_ns;
  std::int64_t port_access_ns;

  AccessCosts costs() const;
};

// The named models, slowest first.
std::span<const MachineModel> machine_models();

// The fastest and slowest machine given by its rate, in stores per second.
inline constexpr std::int64_t kSlowestStoresPerSecond = 10'000;
inline constexpr std::int64_t kFastestStoresPerSecond = 1'000'000'000;

// The model `name` names, in any case: "486DX33" is the 486dx33; none for another text.
const MachineModel* find_machine_model(std::string_view name);

// The models a name that names none may have meant: those whose names start
// with it ("486dx": 486dx33 and 486dx2-66), else the one a slip of the
// keyboard away; none when nothing is near.
std::vector<std::string> machine_suggestions(std::string_view typed);

// "; did you mean '486dx33' or '486dx2-66'?", or "" when nothing is near:
// what the tool's error and the page's warning add after an unknown name.
std::string machine_did_you_mean(std::string_view typed);

// A model name (in any case), or a number of video-memory stores per second within the
// range above (each port access then costs as much as a store). An empty
// text is the infinitely fast machine: no access costs anything. Nothing
// for any other text.
std::optional<AccessCosts> machine_costs(std::string_view machine);

// "386sx16, 386dx40, ...": the model names, slowest first.
std::string machine_model_names();

}  // namespace relief
