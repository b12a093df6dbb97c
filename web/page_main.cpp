// The page's entry: the functions its script calls. The script holds one
// PageState from relief_page_new and hands it back with every call.
#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "intro/phases.h"
#include "platform/hosts/browser/page_host.h"
#include "platform/hosts/browser/page_intake.h"
#include "platform/machine_models.h"

namespace {

using relief::PageState;

// The model at `machine` in the list; none for -1 or anything else outside it.
const relief::MachineModel* model(int machine) {
  const auto models = relief::machine_models();
  if (machine < 0 || static_cast<std::size_t>(machine) >= models.size()) return nullptr;
  return &models[static_cast<std::size_t>(machine)];
}

// No model is the infinitely fast machine.
relief::PcConfig config_for(int machine) {
  relief::PcConfig config;
  if (const auto* found = model(machine)) config.costs = found->costs();
  return config;
}

void intro(relief::RunTimeServices& run_time, relief::PortIo& ports) { relief::runIntro(run_time, ports); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE PageState* relief_page_new() { return new PageState(); }

// How many of a file's first bytes to give the page: those the intro reads
// (`start` holds the file's first bytes, `size` its length).
EMSCRIPTEN_KEEPALIVE int relief_page_bytes_read(const char* name, const std::uint8_t* start, int start_size,
                                                double size) {
  const std::span<const std::uint8_t> first(start, static_cast<std::size_t>(std::max(start_size, 0)));
  return static_cast<int>(relief::bytes_the_intro_reads(name, first, size));
}

// Makes `name` a file of `size` bytes and returns where the script writes
// them; none (0) for more than the intro ever reads, which the page's fixed
// memory need not hold.
EMSCRIPTEN_KEEPALIVE std::uint8_t* relief_page_file(PageState* page, const char* name, int size) {
  if (size < 0 || static_cast<std::size_t>(size) > relief::kMostBytesRead) return nullptr;
  auto& bytes = page->files[name];
  bytes.assign(static_cast<std::size_t>(size), 0);
  return bytes.data();
}

EMSCRIPTEN_KEEPALIVE void relief_page_remove_file(PageState* page, const char* name) {
  page->files.erase(std::string(name));
}

EMSCRIPTEN_KEEPALIVE int relief_page_trace(PageState* page, int machine) {
  return relief::trace_in_page(intro, config_for(machine), *page);
}

EMSCRIPTEN_KEEPALIVE int relief_page_play(PageState* page, int machine) {
  return relief::play_in_page(intro, config_for(machine), *page);
}

EMSCRIPTEN_KEEPALIVE void relief_page_stop(PageState* page) { page->control.request_stop(); }
EMSCRIPTEN_KEEPALIVE void relief_page_pause(PageState* page, int paused) { page->control.set_paused(paused != 0); }
EMSCRIPTEN_KEEPALIVE void relief_page_key(PageState* page) { page->keys.press(); }

EMSCRIPTEN_KEEPALIVE int relief_machine_count() { return static_cast<int>(relief::machine_models().size()); }

// Names and descriptions are static text, ended by a zero byte.
EMSCRIPTEN_KEEPALIVE const char* relief_machine_name(int machine) {
  const auto* found = model(machine);
  return found != nullptr ? found->name.data() : "";
}

EMSCRIPTEN_KEEPALIVE const char* relief_machine_description(int machine) {
  const auto* found = model(machine);
  return found != nullptr ? found->description.data() : "";
}

// ?machine=NAME as --machine takes it: the model's place in the list, in any case; -1 for none.
EMSCRIPTEN_KEEPALIVE int relief_machine_find(const char* name) {
  const relief::MachineModel* found = relief::find_machine_model(name);
  return found != nullptr ? static_cast<int>(found - relief::machine_models().data()) : -1;
}

// "; did you mean '486dx33'?" after a name that names no model, or "".
EMSCRIPTEN_KEEPALIVE const char* relief_machine_did_you_mean(PageState* page, const char* name) {
  page->answer = relief::machine_did_you_mean(name);
  return page->answer.c_str();
}

}  // extern "C"
