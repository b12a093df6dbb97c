// The console of a run in a window: standard output exactly as on a terminal,
// the same text drawn over mode 13's screen as the BIOS teletype draws it,
// and a key wait that a key in the terminal or in the window ends.
#pragma once

#include <unistd.h>

#include "platform/dos/console.h"
#include "platform/hosts/window/latest_frame.h"
#include "platform/hosts/window/window_keys.h"
#include "platform/text/teletype.h"
#include "platform/vga/vga_adapter.h"

namespace relief {

class WindowConsole final : public Console {
 public:
  static constexpr std::uint8_t kTextColour = Teletype::kTextColour;

  WindowConsole(LatestFrame& latest, WindowKeys& keys, int terminal_fd = STDIN_FILENO);

  // The adapter whose screen the text is drawn on; set once the PC is built.
  void draw_on(VgaAdapter& adapter) { adapter_ = &adapter; }

  void write_text(std::string_view text) override;
  bool is_interactive() override { return terminal_.is_interactive(); }
  void wait_for_key() override;

 private:
  TerminalConsole terminal_;
  LatestFrame& latest_;
  WindowKeys& keys_;
  int terminal_fd_;
  VgaAdapter* adapter_ = nullptr;
  Teletype teletype_;
};

}  // namespace relief
