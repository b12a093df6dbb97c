// What the terminal can show: its environment read as a multiplexer, an
// inherited variable or a locale would have it, and its own answers.
#include "platform/hosts/terminal/terminal_detection.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <thread>

#include "platform/posix/file_descriptor.h"

namespace relief {
namespace {

using namespace std::chrono_literals;

// Each case passes a complete environment to terminal_traits, so nothing from the machine running
// the test leaks in, and checks the four traits separately.
TEST(TerminalDetection, TheEnvironmentNamesProtocolColoursAndCharacters) {
  struct Case {
    Environment environment;
    TerminalProtocol protocol;
    ColourDepth colours;
    bool utf8;
    bool multiplexed;
  };
  // The kitty and iTerm2 rows expect direct colour without COLORTERM, since the terminal's name
  // settles it. Rows with no locale variable expect no UTF-8, and both spellings, "UTF-8" and
  // "utf8", count. One row has TERM=tmux-256color and no TMUX, so TERM alone must be enough to
  // mark a multiplexer.
  const Case cases[] = {
      {{"TERM=xterm-kitty", "LANG=en_GB.UTF-8"}, TerminalProtocol::Kitty, ColourDepth::Direct, true, false},
      {{"TERM=xterm-256color", "LC_TERMINAL=iTerm2"}, TerminalProtocol::Iterm, ColourDepth::Direct, false, false},
      {{"TERM=xterm-256color", "COLORTERM=truecolor"}, TerminalProtocol::Symbols, ColourDepth::Direct, false, false},
      // No COLORTERM: no 24-bit colour, whatever libchafa's entry holds.
      {{"TERM=xterm-256color"}, TerminalProtocol::Symbols, ColourDepth::Indexed256, false, false},
      {{"TERM=linux"}, TerminalProtocol::Symbols, ColourDepth::Indexed16, false, false},
      {{"TERM=vt100"}, TerminalProtocol::Symbols, ColourDepth::None, false, false},
      {{"TERM=foot"}, TerminalProtocol::Sixels, ColourDepth::Indexed16, false, false},
      // Inside tmux or screen, an outer terminal's variables name nothing.
      {{"TERM=screen", "TMUX=/tmp/tmux-0/default,1,0", "LC_TERMINAL=iTerm2"}, TerminalProtocol::Symbols,
       ColourDepth::Indexed16, false, true},
      {{"TERM=xterm-kitty", "TMUX=/tmp/tmux-0/default,1,0", "COLORTERM=truecolor"}, TerminalProtocol::Symbols,
       ColourDepth::Direct, false, true},
      {{"TERM=tmux-256color", "KONSOLE_VERSION=220401"}, TerminalProtocol::Symbols, ColourDepth::Indexed256, false,
       true},
      {{"TERM=screen.xterm-256color", "STY=1.pts-0.host"}, TerminalProtocol::Symbols, ColourDepth::Indexed256, false,
       true},
      // The locale as the C library takes it: LC_ALL, then LC_CTYPE, then LANG.
      {{"TERM=xterm", "LANG=C"}, TerminalProtocol::Symbols, ColourDepth::Indexed16, false, false},
      {{"TERM=xterm", "LANG=C", "LC_CTYPE=C.utf8"}, TerminalProtocol::Symbols, ColourDepth::Indexed16, true, false},
      {{"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=POSIX"}, TerminalProtocol::Symbols, ColourDepth::Indexed16, false,
       false},
  };
  for (const Case& test_case : cases) {
    const TerminalTraits traits = terminal_traits(test_case.environment);
    // First and last variable label a failure; a case with a single variable shows it twice.
    const std::string name = test_case.environment.front() + " " + test_case.environment.back();
    EXPECT_EQ(traits.protocol, test_case.protocol) << name;
    EXPECT_EQ(traits.colours, test_case.colours) << name;
    EXPECT_EQ(traits.utf8, test_case.utf8) << name;
    EXPECT_EQ(traits.multiplexed, test_case.multiplexed) << name;
  }
}

// Two replies can be in the text: kitty's graphics reply, from ESC _G to ESC \, and the device
// attributes, from ESC [? to a final c. Attribute 4 among the latter means sixels.
TEST(TerminalDetection, TheAnswersAreReadOffWhatTheTerminalSendsBack) {
  EXPECT_FALSE(parse_answers("").answered);
  // Both replies in one string: the OK sets kitty_graphics, while the attributes 62 and 22 set
  // `answered` but not sixels.
  const TerminalAnswers kitty = parse_answers("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
  EXPECT_TRUE(kitty.kitty_graphics && kitty.answered && !kitty.sixels);
  const TerminalAnswers vt340 = parse_answers("\x1b[?63;1;2;4;6;9;15;22c");
  EXPECT_TRUE(vt340.sixels && !vt340.kitty_graphics);
  // Attributes must be compared as whole numbers; a search for the digit 4 would also hit 14 and
  // 64.
  EXPECT_FALSE(parse_answers("\x1b[?64;14;22c").sixels) << "attribute 14, not 4";
  // A reply to the graphics query is not enough; it has to say OK.
  EXPECT_FALSE(parse_answers("\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c").kitty_graphics);
  // The 4 has arrived but the closing c has not, so the list can't be taken as complete.
  EXPECT_FALSE(parse_answers("\x1b[?62;4").answered) << "cut off before its end";
}

// settle_protocol weighs three things: what was asked for, what the environment suggests and what
// the terminal replied. The traits and answers below are combined in the table.
TEST(TerminalDetection, AProtocolIsUsedOnlyWhereTheTerminalConfirmsIt) {
  TerminalTraits plain;
  TerminalTraits kitty_by_name;
  kitty_by_name.protocol = TerminalProtocol::Kitty;
  TerminalTraits iterm_by_name;
  iterm_by_name.protocol = TerminalProtocol::Iterm;
  TerminalTraits in_tmux;
  in_tmux.multiplexed = true;
  // Default-made, this stands for a terminal that sent nothing back.
  const TerminalAnswers none;
  const TerminalAnswers attributes = parse_answers("\x1b[?62;22c");
  const TerminalAnswers sixels = parse_answers("\x1b[?63;4c");
  const TerminalAnswers kitty = parse_answers("\x1b_Gi=31;OK\x1b\\\x1b[?62c");
  struct Case {
    TerminalProtocol asked;
    TerminalTraits traits;
    TerminalAnswers answers;
    TerminalProtocol protocol;
    std::string note;  // a part of it; empty where there is none
  };
  // Under Auto, a kitty name needs kitty's reply; failing that, attribute 4 gives sixels, and
  // otherwise symbols are left. iTerm2 is taken on its name, with no answer at all. Falling back
  // under Auto carries no note, but a protocol asked for by name and refused must say why. A
  // multiplexer rules out kitty and iTerm2 even when kitty's OK came through, yet sixels still
  // pass if the attributes list them.
  const Case cases[] = {
      {TerminalProtocol::Auto, kitty_by_name, kitty, TerminalProtocol::Kitty, ""},
      // TERM=xterm-kitty carried over ssh to another terminal.
      {TerminalProtocol::Auto, kitty_by_name, attributes, TerminalProtocol::Symbols, ""},
      {TerminalProtocol::Auto, kitty_by_name, sixels, TerminalProtocol::Sixels, ""},
      {TerminalProtocol::Auto, iterm_by_name, none, TerminalProtocol::Iterm, ""},
      {TerminalProtocol::Auto, in_tmux, attributes, TerminalProtocol::Symbols, ""},
      {TerminalProtocol::Auto, in_tmux, sixels, TerminalProtocol::Sixels, ""},
      {TerminalProtocol::Kitty, plain, attributes, TerminalProtocol::Symbols, "it did not answer their query"},
      {TerminalProtocol::Kitty, plain, kitty, TerminalProtocol::Kitty, ""},
      {TerminalProtocol::Kitty, in_tmux, kitty, TerminalProtocol::Symbols, "tmux and screen do not pass it on"},
      {TerminalProtocol::Iterm, in_tmux, none, TerminalProtocol::Symbols, "tmux and screen do not pass it on"},
      {TerminalProtocol::Iterm, plain, none, TerminalProtocol::Iterm, ""},
      {TerminalProtocol::Sixels, plain, attributes, TerminalProtocol::Symbols, "do not list them"},
      {TerminalProtocol::Sixels, plain, none, TerminalProtocol::Symbols, "did not tell its device attributes"},
      {TerminalProtocol::Sixels, in_tmux, sixels, TerminalProtocol::Sixels, ""},
      {TerminalProtocol::Symbols, kitty_by_name, kitty, TerminalProtocol::Symbols, ""},
  };
  for (const Case& test_case : cases) {
    const SettledProtocol settled = settle_protocol(test_case.asked, test_case.traits, test_case.answers);
    const std::string name = std::string(protocol_name(test_case.asked)) + " for " +
                             std::string(protocol_name(test_case.traits.protocol)) +
                             (test_case.traits.multiplexed ? " in tmux" : "");
    EXPECT_EQ(settled.protocol, test_case.protocol) << name;
    // An empty note needs its own comparison, because find("") succeeds on any string and would
    // let an unexpected note through.
    if (test_case.note.empty()) {
      EXPECT_EQ(settled.note, "") << name;
    } else {
      // A refusal must hold both the reason and what is played instead, on a single line.
      EXPECT_NE(settled.note.find(test_case.note), std::string::npos) << name << ": " << settled.note;
      EXPECT_NE(settled.note.find("playing in symbols"), std::string::npos) << settled.note;
      EXPECT_EQ(settled.note.find('\n'), std::string::npos) << "one line";
    }
  }
}

// A pseudo-terminal whose far end reads the queries and answers `answer` (or nothing).
TEST(TerminalDetection, TheTerminalIsAskedOnItsOwnDescriptorAndAnUnansweredQueryEnds) {
  // The first round answers both queries, the second stays silent.
  for (const std::string& answer : {std::string("\x1b_Gi=31;OK\x1b\\\x1b[?62;4c"), std::string()}) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const FileDescriptor far_end(master);
    const FileDescriptor near_end(slave);
    std::string asked;
    // The far end needs its own thread, since ask_terminal waits for the reply on this one.
    std::thread terminal([&] {
      std::array<char, 256> bytes{};
      pollfd in{far_end.get(), POLLIN, 0};
      // The queries may arrive in pieces, so reading goes on until the device attributes query,
      // ESC [c, is in. The five-second poll ends the thread if it never comes, so the join below
      // can't hang.
      while (asked.find("\x1b[c") == std::string::npos && poll(&in, 1, 5000) > 0) {
        const ssize_t got = read(far_end.get(), bytes.data(), bytes.size());
        if (got <= 0) break;
        asked.append(bytes.data(), static_cast<std::size_t>(got));
      }
      if (!answer.empty()) {
        EXPECT_EQ(write(far_end.get(), answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
      }
    });
    // The silent round has to run into its time limit, so that is short; the answering round
    // returns once the reply is in, and its ten seconds only allow for a slow machine.
    const TerminalAnswers answers = ask_terminal(near_end.get(), true, answer.empty() ? 200ms : 10s);
    // The thread writes `asked` by reference, so it must have ended before the string is read
    // here.
    terminal.join();
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(asked.rfind("\x1b_Gi=31,", 0), 0U) << "kitty's query first";
    // The one answer holds OK, attribute 4 and the closing c, so all three flags are set together
    // in the first round and all stay clear in the second.
    EXPECT_EQ(answers.kitty_graphics, !answer.empty());
    EXPECT_EQ(answers.sixels, !answer.empty());
    EXPECT_EQ(answers.answered, !answer.empty());
  }
}

}  // namespace
}  // namespace relief
