// The terminal's protocol, colours and characters from its environment, and
// its own word on the image protocols.
#include "platform/hosts/terminal/terminal_detection.h"

#include <chafa.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <sstream>

#include "platform/posix/file_descriptor.h"

extern char** environ;

namespace relief {

namespace {

// kitty's graphics query (a 1 x 1 image that is checked, not kept), then the
// device attributes, which every terminal answers: a terminal that does not
// know the query says nothing to it, and the attributes' answer ends the wait.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kKittyAnswer = "\x1b_Gi=31;OK";
constexpr std::string_view kAttributesQuery = "\x1b[c";
constexpr std::string_view kAttributesAnswer = "\x1b[?";
// The attribute that says sixel graphics.
constexpr int kSixelAttribute = 4;
// Long enough for a terminal at the end of a slow link; paid only by one that never answers.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(500);
// Answers are a few dozen bytes; a terminal that sends more is not answering.
constexpr std::size_t kAnswerLimit = 4096;

std::string_view value_of(const Environment& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
      return std::string_view(entry).substr(name.size() + 1);
    }
  }
  return {};
}

bool contains_without_case(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

// The best the terminal speaks by the sequences libchafa's entry for it holds.
TerminalProtocol protocol_by_name(const Environment& environment) {
  std::vector<gchar*> strings;
  for (const std::string& entry : environment) strings.push_back(const_cast<gchar*>(entry.c_str()));
  strings.push_back(nullptr);
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), strings.data());
  TerminalProtocol protocol = TerminalProtocol::Symbols;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    protocol = TerminalProtocol::Kitty;
  } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) {
    protocol = TerminalProtocol::Iterm;
  } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
    protocol = TerminalProtocol::Sixels;
  }
  chafa_term_info_unref(info);
  return protocol;
}

ColourDepth colours_by_name(std::string_view term, std::string_view colour_term, bool images_by_name) {
  if (colour_term == "truecolor" || colour_term == "24bit") return ColourDepth::Direct;
  if (term.ends_with("-direct") || images_by_name) return ColourDepth::Direct;
  if (term.find("256col") != std::string_view::npos) return ColourDepth::Indexed256;
  // The DEC terminals' entries name no colours at all.
  if (term.starts_with("vt")) return ColourDepth::None;
  return ColourDepth::Indexed16;
}

// The locale's character set as the C library would take it: the first of
// LC_ALL, LC_CTYPE and LANG that is set.
bool utf8_locale(const Environment& environment) {
  for (const std::string_view name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::string_view locale = value_of(environment, name);
    if (!locale.empty()) return contains_without_case(locale, "utf-8") || contains_without_case(locale, "utf8");
  }
  return false;
}

std::string unconfirmed(std::string_view what, std::string_view why) {
  return std::string("the terminal does not confirm ") + std::string(what) + " (" + std::string(why) +
         "): playing in symbols";
}

// Puts the terminal's echo and line editing back on every way out.
class QuietTerminal {
 public:
  explicit QuietTerminal(int fd) : fd_(fd), quiet_(tcgetattr(fd, &saved_) == 0) {
    if (!quiet_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    quiet_ = tcsetattr(fd, TCSANOW, &quiet) == 0;
  }
  ~QuietTerminal() {
    if (quiet_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;
  bool quiet() const { return quiet_; }

 private:
  int fd_;
  termios saved_{};
  bool quiet_;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

// The device attributes' answer is complete: "ESC [ ? ... c".
bool attributes_complete(std::string_view replies) {
  const std::size_t start = replies.find(kAttributesAnswer);
  return start != std::string_view::npos && replies.find('c', start) != std::string_view::npos;
}

}  // namespace

std::string_view protocol_name(TerminalProtocol protocol) {
  switch (protocol) {
    case TerminalProtocol::Auto: return "auto";
    case TerminalProtocol::Kitty: return "kitty";
    case TerminalProtocol::Sixels: return "sixels";
    case TerminalProtocol::Iterm: return "iterm";
    case TerminalProtocol::Symbols: return "symbols";
  }
  return "auto";
}

Environment current_environment() {
  Environment environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) environment.emplace_back(*entry);
  return environment;
}

TerminalTraits terminal_traits(const Environment& environment) {
  const std::string_view term = value_of(environment, "TERM");
  TerminalTraits traits;
  traits.multiplexed = !value_of(environment, "TMUX").empty() || !value_of(environment, "STY").empty() ||
                       term.starts_with("tmux") || term.starts_with("screen");
  // A multiplexer's pane is drawn by the multiplexer: what the outer
  // terminal's variables say of kitty or iTerm is not true of it.
  traits.protocol = traits.multiplexed ? TerminalProtocol::Symbols : protocol_by_name(environment);
  const bool images_by_name = traits.protocol == TerminalProtocol::Kitty || traits.protocol == TerminalProtocol::Iterm;
  traits.colours = colours_by_name(term, value_of(environment, "COLORTERM"), images_by_name);
  traits.utf8 = utf8_locale(environment);
  return traits;
}

TerminalAnswers parse_answers(std::string_view replies) {
  TerminalAnswers answers;
  answers.kitty_graphics = replies.find(kKittyAnswer) != std::string_view::npos;
  const std::size_t start = replies.find(kAttributesAnswer);
  if (start == std::string_view::npos) return answers;
  const std::size_t end = replies.find('c', start);
  if (end == std::string_view::npos) return answers;
  answers.answered = true;
  std::istringstream attributes(
      std::string(replies.substr(start + kAttributesAnswer.size(), end - start - kAttributesAnswer.size())));
  for (std::string attribute; std::getline(attributes, attribute, ';');) {
    if (attribute == std::to_string(kSixelAttribute)) answers.sixels = true;
  }
  return answers;
}

TerminalAnswers ask_terminal(int tty_fd, bool ask_kitty, std::chrono::milliseconds timeout) {
  const QuietTerminal quiet(tty_fd);
  if (!quiet.quiet()) return {};
  std::string query(ask_kitty ? kKittyQuery : "");
  query += kAttributesQuery;
  if (!write_all(tty_fd, query)) return {};
  std::string replies;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!attributes_complete(replies) && replies.size() < kAnswerLimit) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd in{tty_fd, POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    std::array<char, 256> bytes{};
    const ssize_t got = read(tty_fd, bytes.data(), bytes.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    replies.append(bytes.data(), static_cast<std::size_t>(got));
  }
  return parse_answers(replies);
}

SettledProtocol settle_protocol(TerminalProtocol asked, const TerminalTraits& traits, const TerminalAnswers& answers) {
  const std::string_view multiplexer = "tmux and screen do not pass it on";
  switch (asked) {
    case TerminalProtocol::Symbols: return {TerminalProtocol::Symbols, ""};
    case TerminalProtocol::Auto: {
      // Inside a multiplexer, sixels only where it says it draws them itself.
      if (traits.multiplexed) return {answers.sixels ? TerminalProtocol::Sixels : TerminalProtocol::Symbols, ""};
      const TerminalProtocol by_answers = answers.sixels ? TerminalProtocol::Sixels : TerminalProtocol::Symbols;
      switch (traits.protocol) {
        case TerminalProtocol::Kitty: return {answers.kitty_graphics ? TerminalProtocol::Kitty : by_answers, ""};
        case TerminalProtocol::Sixels: return {by_answers, ""};
        case TerminalProtocol::Iterm: return {TerminalProtocol::Iterm, ""};
        default: return {TerminalProtocol::Symbols, ""};
      }
    }
    case TerminalProtocol::Kitty:
      if (traits.multiplexed) return {TerminalProtocol::Symbols, unconfirmed("kitty's graphics", multiplexer)};
      if (!answers.kitty_graphics) {
        return {TerminalProtocol::Symbols, unconfirmed("kitty's graphics", "it did not answer their query")};
      }
      return {TerminalProtocol::Kitty, ""};
    case TerminalProtocol::Iterm:
      // iTerm's images have no query; only a multiplexer is known to drop them.
      if (traits.multiplexed) return {TerminalProtocol::Symbols, unconfirmed("iTerm's images", multiplexer)};
      return {TerminalProtocol::Iterm, ""};
    case TerminalProtocol::Sixels:
      if (!answers.sixels) {
        return {TerminalProtocol::Symbols,
                unconfirmed("sixels", answers.answered ? "its device attributes do not list them"
                                                       : "it did not tell its device attributes")};
      }
      return {TerminalProtocol::Sixels, ""};
  }
  return {TerminalProtocol::Symbols, ""};
}

SettledProtocol settle_protocol_on(int output_fd, TerminalProtocol asked) {
  const TerminalTraits traits = terminal_traits(current_environment());
  const TerminalProtocol wanted = asked == TerminalProtocol::Auto ? traits.protocol : asked;
  const bool ask = wanted == TerminalProtocol::Kitty || wanted == TerminalProtocol::Sixels ||
                   (asked == TerminalProtocol::Auto && traits.multiplexed);
  TerminalAnswers answers;
  const char* name = isatty(output_fd) == 1 ? ttyname(output_fd) : nullptr;
  // No terminal: the session says so; nothing to ask.
  if (name == nullptr) return {wanted, ""};
  if (ask) {
    const FileDescriptor tty(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    // A query that a multiplexer could show as the pane's title is not sent there.
    if (tty.is_open()) answers = ask_terminal(tty.get(), !traits.multiplexed && wanted == TerminalProtocol::Kitty,
                                              kAnswerTimeout);
  }
  return settle_protocol(asked, traits, answers);
}

}  // namespace relief
