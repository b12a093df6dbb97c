// The page's entry: the functions its script calls. The script holds one
// Page from relief_page_new and hands it back with every call. What the
// script shows of the pair (its icon, whether a report is easy to read) it
// asks here, so that the page says what the intro and its PC do.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "intro/phases.h"
#include "platform/dos/error_report.h"
#include "platform/dos/logo_pair.h"
#include "platform/hosts/browser/page_host.h"
#include "platform/interfaces/image_buffer.h"
#include "platform/machine_models.h"
#include "platform/vga/bios_teletype.h"
#include "platform/vga/dac_colour.h"

namespace {

// The page's run state, and what the script reads of its pair.
struct Page {
  relief::PageState state;
  std::array<std::uint8_t, relief::kPaletteBytes> colours{};
  std::array<std::uint8_t, relief::kScreenBytes> picture{};
  std::string answer;  // a text the script reads as soon as it has asked for it
};

std::span<const std::uint8_t> file_of(const Page& page, std::string_view name) {
  const auto found = page.state.files.find(name);
  if (found == page.state.files.end()) return {};
  return found->second;
}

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

EMSCRIPTEN_KEEPALIVE Page* relief_page_new() { return new Page(); }

// How many of a file's first bytes the script needs to know how many to keep.
EMSCRIPTEN_KEEPALIVE int relief_page_head_bytes() { return static_cast<int>(relief::kMemoryImageHeaderBytes); }

// How many of a file's first bytes to give the page: those the intro reads
// (`start` holds the file's first bytes, `size` its length).
EMSCRIPTEN_KEEPALIVE int relief_page_bytes_read(const char* name, const std::uint8_t* start, int start_size,
                                                double size) {
  const std::span<const std::uint8_t> first(start, static_cast<std::size_t>(std::max(start_size, 0)));
  return static_cast<int>(relief::bytes_the_intro_reads(name, first, size > 0 ? static_cast<std::uintmax_t>(size) : 0));
}

// Makes `name` the file of `size` bytes at `bytes` (an empty one too); 0 for
// more than the intro ever reads, which the page's fixed memory need not hold.
EMSCRIPTEN_KEEPALIVE int relief_page_put_file(Page* page, const char* name, const std::uint8_t* bytes, int size) {
  if (size < 0 || static_cast<std::size_t>(size) > relief::kLargestLogoFile) return 0;
  page->state.files[name].assign(bytes, bytes + size);
  return 1;
}

EMSCRIPTEN_KEEPALIVE void relief_page_remove_file(Page* page, const char* name) {
  page->state.files.erase(std::string(name));
}

// The 256 colours of the page's logo.pal as the screen shows them, 8-bit red,
// green, blue: the DAC keeps each byte's low 6 bits, and bytes past a short
// palette read as 0.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* relief_page_colours(Page* page) {
  const std::span<const std::uint8_t> palette = file_of(*page, relief::kPaletteFileName);
  for (std::size_t i = 0; i < page->colours.size(); ++i) {
    page->colours[i] = relief::dac_level_to_8bit(i < palette.size() ? palette[i] : 0);
  }
  return page->colours.data();
}

// The 64,000 picture bytes as the intro loads the page's logo.bin (past a
// short length, 0); none (0) when it refuses the file.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* relief_page_logo_picture(Page* page) {
  const std::span<const std::uint8_t> image = file_of(*page, relief::kPictureFileName);
  if (relief::refusal_of_picture(image, image.size(), relief::kImageBufferBytes)) return nullptr;
  const std::span<const std::uint8_t> data = image.subspan(relief::kMemoryImageHeaderBytes);
  const std::size_t loaded = std::min(data.size(), page->picture.size());
  std::copy_n(data.begin(), loaded, page->picture.begin());
  std::fill(page->picture.begin() + static_cast<std::ptrdiff_t>(loaded), page->picture.end(), 0);
  return page->picture.data();
}

// The palette entry the run-time's error report is drawn in.
EMSCRIPTEN_KEEPALIVE int relief_report_colour() { return relief::BiosTeletype::kTextColour; }

// A run-time error's text, as the report prints it.
EMSCRIPTEN_KEEPALIVE const char* relief_error_text(int error_number) {
  return relief::error_text(error_number).data();
}

EMSCRIPTEN_KEEPALIVE int relief_page_trace(Page* page, int machine) {
  return relief::trace_in_page(intro, config_for(machine), page->state);
}

EMSCRIPTEN_KEEPALIVE int relief_page_play(Page* page, int machine) {
  return relief::play_in_page(intro, config_for(machine), page->state);
}

EMSCRIPTEN_KEEPALIVE void relief_page_stop(Page* page) { page->state.control.request_stop(); }
EMSCRIPTEN_KEEPALIVE void relief_page_pause(Page* page, int paused) { page->state.control.set_paused(paused != 0); }
EMSCRIPTEN_KEEPALIVE void relief_page_key(Page* page) { page->state.keys.press(); }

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
EMSCRIPTEN_KEEPALIVE const char* relief_machine_did_you_mean(Page* page, const char* name) {
  page->answer = relief::machine_did_you_mean(name);
  return page->answer.c_str();
}

}  // extern "C"
