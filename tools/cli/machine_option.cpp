// The --machine option.
#include "tools/cli/machine_option.h"

#include <charconv>

#include "tools/base/tool_errors.h"
#include "tools/cli/command_line.h"
#include "tools/cli/completion_hints.h"

namespace relief::tool {

// Turns the text of --machine into access costs, and checks it while the command line is parsed.
// machine_option_costs returns whatever machine_costs finds; only after a miss does it read the
// text as a number, and then just to choose between two errors, unknown name or number out of
// range. The validator in add_machine_option calls the same function and drops the result, so
// parsing accepts exactly what a run can use later.
AccessCosts machine_option_costs(std::string_view machine) {
  if (const std::optional<AccessCosts> costs = machine_costs(machine)) return *costs;
  std::int64_t stores_per_second = 0;
  const auto [end, error] = std::from_chars(machine.data(), machine.data() + machine.size(), stores_per_second);
  if (error != std::errc{} || end != machine.data() + machine.size()) {
    throw ToolError("unknown machine '" + std::string(machine) + "'" + machine_did_you_mean(machine) + ": use one of " +
                    machine_model_names() + ", or a number of video-memory stores per second");
  }
  throw ToolError("a machine of " + std::string(machine) + " stores per second is out of range: use " +
                  thousands(kSlowestStoresPerSecond) + " to " + thousands(kFastestStoresPerSecond) + ", or one of " +
                  machine_model_names());
}

namespace {

std::vector<std::string> model_names() {
  std::vector<std::string> names;
  for (const MachineModel& model : machine_models()) names.emplace_back(model.name);
  return names;
}

}  // namespace

void add_machine_option(CLI::App& command, std::string& machine) {
  const CLI::Validator known_machine = parsed_by([](const std::string& text) {
    // An empty string in IntroRun means an infinitely fast machine, so an empty value given
    // explicitly is refused here before it can pass for that default.
    if (text.empty()) {
      throw ToolError("must name a machine: one of " + machine_model_names() + ", or a number of stores per second");
    }
    machine_option_costs(text);
  });
  command
      .add_option("--machine", machine,
                  "Emulate a slower PC: " + machine_model_names() +
                      " (see 'relief-tool machines'), or N video-memory stores per second, 10,000 to 1,000,000,000 "
                      "(default: infinitely fast)")
      ->type_name("MODEL")
      ->check(known_machine)
      ->check(completes_words(model_names()));
}

}  // namespace relief::tool
