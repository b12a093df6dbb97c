// What the terminal can show, from its environment and, for an image
// protocol, from the terminal's own answer: a terminal multiplexer (tmux,
// screen) drops kitty's and iTerm's images and shows kitty's as its title, and
// a variable inherited from an outer terminal (LC_TERMINAL over ssh, TERM)
// can name a protocol that the terminal in front of the user does not speak.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <string_view>

namespace relief {

enum class TerminalProtocol { Auto, Kitty, Sixels, Iterm, Symbols };

// "auto", "kitty", "sixels", "iterm", "symbols".
std::string_view protocol_name(TerminalProtocol protocol);

// How many colours a cell's sequences may name.
enum class ColourDepth { Direct, Indexed256, Indexed16, None };

struct TerminalTraits {
  // The best protocol the environment names, symbols inside a multiplexer.
  TerminalProtocol protocol = TerminalProtocol::Symbols;
  ColourDepth colours = ColourDepth::Indexed16;
  // The locale's characters are UTF-8: blocks may be drawn, else ASCII.
  bool utf8 = false;
  // Inside tmux or screen.
  bool multiplexed = false;
};

// "NAME=value" strings, as environ holds them.
using Environment = std::vector<std::string>;
Environment current_environment();

TerminalTraits terminal_traits(const Environment& environment);

// What the terminal said of itself when asked.
struct TerminalAnswers {
  bool answered = false;        // its device attributes came
  bool sixels = false;          // they list sixel graphics (attribute 4)
  bool kitty_graphics = false;  // it answered kitty's graphics query
};

// Asks the terminal on `tty_fd` (read and write, its echo and line editing
// off) for its device attributes and, when `ask_kitty`, kitty's graphics;
// waits for the attributes at most `timeout`.
TerminalAnswers ask_terminal(int tty_fd, bool ask_kitty, std::chrono::milliseconds timeout);

// The answers read off what the terminal sent back.
TerminalAnswers parse_answers(std::string_view replies);

// The protocol to draw with: `asked` (Auto for the best) where the terminal
// confirms it, symbols otherwise; `note` says why a protocol asked for by
// name is not used (empty when it is).
struct SettledProtocol {
  TerminalProtocol protocol = TerminalProtocol::Symbols;
  std::string note;
};
SettledProtocol settle_protocol(TerminalProtocol asked, const TerminalTraits& traits, const TerminalAnswers& answers);

// settle_protocol for the terminal on standard output, asking it only where
// an image protocol is in question; before the terminal is taken over.
SettledProtocol settle_protocol_on(int output_fd, TerminalProtocol asked);

}  // namespace relief
