// The report on the canvas and in the page, and the key wait.
#include "platform/hosts/browser/page_console.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, relief_page_text, (const char* text, int length), {
  Module.reliefText(UTF8ToString(text, length));
});
// clang-format on

namespace relief {

namespace {

// A key or a click wakes the wait at once; it looks this often all the same.
constexpr double kKeyPollMs = 20;

}  // namespace

void PageConsole::write_text(std::string_view text) {
  relief_page_text(text.data(), static_cast<int>(text.size()));
  if (adapter_ == nullptr || canvas_ == nullptr) return;
  teletype_.write(*adapter_, text);
  canvas_->show_now(*adapter_);
}

void PageConsole::wait_for_key() {
  if (keys_ == nullptr) return;
  // Keys pressed before the wait are emptied with the keyboard buffer.
  const std::uint64_t presses_before = keys_->presses();
  while (keys_->presses() == presses_before && !control_->stop_requested()) {
    real_->sleep_until(real_->now_ms() + kKeyPollMs);
  }
}

}  // namespace relief
