// What the real-time hosts share: the latest frame that passes between the
// program's thread and the host's, the key relay, the signal reader, the
// stop keys and the run on its own thread.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "platform/emulated_pc.h"
#include "platform/hosts/realtime/host_signals.h"
#include "platform/hosts/realtime/key_relay.h"
#include "platform/hosts/realtime/latest_frame.h"
#include "platform/hosts/realtime/program_thread.h"
#include "platform/hosts/realtime/stop_keys.h"

namespace relief {
namespace {

using Clock = std::chrono::steady_clock;

// Everything starts at zero, so a test sets only the pixel that it checks.
struct Display {
  std::array<std::uint8_t, kScreenBytes> screen{};
  DacLevels dac{};
  void show_on(LatestFrame& latest, std::uint64_t retrace, VideoMode mode = VideoMode::Graphics320x200) const {
    latest.show(FrameView{retrace, 0, mode, screen, dac});
  }
};

bool readable(int fd) {
  // A zero timeout asks without waiting, and nothing is read, so the descriptor stays as it was. A
  // timeout (0) and an error (-1) both count as not readable.
  pollfd source{fd, POLLIN, 0};
  return poll(&source, 1, 0) == 1;
}

TEST(LatestFrame, TheHostGetsOnlyTheLatestPictureAndEachOnlyOnce) {
  LatestFrame latest;
  Display display;
  // All three pictures are shown before the host takes one, so 3 has replaced 1 and 2.
  for (std::uint8_t value : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
    display.screen[0] = value;
    display.show_on(latest, value);
  }
  DisplayFrame picture;
  std::uint64_t retrace = 0;
  // The deadline has already come when the call looks, yet a picture that is waiting is still
  // handed over. The next call finds nothing newer and runs into its deadline.
  ASSERT_EQ(latest.take_newer(picture, retrace, Clock::now()), LatestFrame::Wait::NewPicture);
  EXPECT_EQ(retrace, 3u);
  EXPECT_EQ(picture.pixels[0], 3);
  EXPECT_EQ(latest.take_newer(picture, retrace, Clock::now() + std::chrono::milliseconds(1)),
            LatestFrame::Wait::TimedOut);
}

TEST(LatestFrame, AWaitingHostWakesForANewPictureAndForTheEnd) {
  LatestFrame latest;
  DisplayFrame picture;
  std::uint64_t retrace = 0;
  std::thread intro([&latest] {
    Display().show_on(latest, 1);
    latest.finish();
  });
  // An hour's wait: only the intro's thread can end it.
  const auto hour = Clock::now() + std::chrono::hours(1);
  LatestFrame::Wait got = latest.take_newer(picture, retrace, hour);
  // The intro's thread may finish before the host first looks, and then the first take may already
  // say Finished. Only if it gave the picture is a second one needed to meet the end.
  if (got == LatestFrame::Wait::NewPicture) got = latest.take_newer(picture, retrace, hour);
  EXPECT_EQ(got, LatestFrame::Wait::Finished);
  intro.join();
}

TEST(LatestFrame, APictureLeftAtTheEndIsDroppedOrShownAsTheHostsRuleSays) {
  // Picture 5 is still untaken when finish() comes. Under Dropped the first take already says
  // Finished; under Shown the picture is handed over once, and Finished follows.
  for (const LastPicture rule : {LastPicture::Dropped, LastPicture::Shown}) {
    LatestFrame latest(rule);
    Display display;
    display.screen[0] = 7;
    display.show_on(latest, 5);
    latest.finish();
    EXPECT_TRUE(latest.finished());
    DisplayFrame picture;
    std::uint64_t retrace = 0;
    if (rule == LastPicture::Shown) {
      ASSERT_EQ(latest.take_newer(picture, retrace, Clock::now()), LatestFrame::Wait::NewPicture);
      EXPECT_EQ(retrace, 5u);
      EXPECT_EQ(picture.pixels[0], 7);
    }
    EXPECT_EQ(latest.take_newer(picture, retrace, Clock::now()), LatestFrame::Wait::Finished);
  }
}

TEST(LatestFrame, ItsDescriptorIsReadableAfterAPictureOrTheEndUntilCleared) {
  LatestFrame latest;
  EXPECT_FALSE(readable(latest.wake_fd()));
  Display().show_on(latest, 1);
  EXPECT_TRUE(readable(latest.wake_fd()));
  // The picture has not been taken here: clearing resets the descriptor alone, and finish() then
  // has to make it readable afresh.
  latest.clear_wake();
  EXPECT_FALSE(readable(latest.wake_fd()));
  latest.finish();
  EXPECT_TRUE(readable(latest.wake_fd()));
}

TEST(KeyRelay, AWaitEndsOnAKeyPressedAfterItBeganOrOnTheCloseAndSaysWhenItBegins) {
  for (const bool close : {false, true}) {
    KeyRelay keys;
    keys.press();  // before the wait: not the key it waits for
    // The relay signals this descriptor once its wait has begun. Without it the test could press
    // too early, and that key would be passed over like the one above, leaving the thread waiting.
    const WakeDescriptor began;
    std::atomic<bool> ended{false};
    std::thread program([&] {
      keys.wait_for_key(began);
      ended.store(true);
    });
    pollfd source{began.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&source, 1, -1), 1);
    EXPECT_TRUE(keys.waiting());
    EXPECT_FALSE(ended.load());
    // Either call has to end the wait, or the join below would never return; closed() afterwards
    // tells the two apart.
    close ? keys.close() : keys.press();
    program.join();
    EXPECT_FALSE(keys.waiting());
    EXPECT_EQ(keys.closed(), close);
  }
  KeyRelay closed;
  closed.close();
  // No other thread is there to press a key, so this returns only because a closed relay does not
  // wait.
  closed.wait_for_key(WakeDescriptor());  // at once
}

// Signals sent to this thread alone, so that the test runner's others never see them.
void send_to_this_thread(int signal) { ASSERT_EQ(pthread_kill(pthread_self(), signal), 0); }

TEST(HostSignals, TheFirstStopIsKeptAndTheHostsOwnSignalsAreReadWithoutStopping) {
  const int stops[] = {SIGUSR1, SIGUSR2};
  const int others[] = {SIGWINCH};
  HostSignals signals(stops, others);
  EXPECT_EQ(signals.take(), 0);
  send_to_this_thread(SIGWINCH);
  EXPECT_TRUE(readable(signals.fd()));
  // take() gives the signal's number, or 0 when none is pending. SIGWINCH was passed as one of the
  // others, so reading it must not count as a stop.
  EXPECT_EQ(signals.take(), SIGWINCH);
  EXPECT_FALSE(signals.stop_requested());
  send_to_this_thread(SIGUSR2);
  send_to_this_thread(SIGUSR1);
  // Reads until nothing is pending, so both stops have been taken before the kept one is looked
  // at.
  while (signals.take() != 0) {
  }
  EXPECT_TRUE(signals.stop_requested());
  // Taken in signal order, but the first one read counts.
  EXPECT_NE(signals.stop_signal(), 0);
  // The exit code follows the shell's custom of 128 plus the signal number: a signal 10 gives 138.
  EXPECT_EQ(stopped_exit_code(signals.stop_signal()), 128 + signals.stop_signal());
}

TEST(HostSignals, AStopTheProcessIgnoresStaysIgnoredAndThePreviousMaskComesBack) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  // The signal has to be ignored before HostSignals is constructed, as the mask checks below show
  // the constructor leaving such a stop unblocked.
  sigaction(SIGUSR1, &ignore, &previous);
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  {
    const int stops[] = {SIGUSR1, SIGUSR2};
    // The inner block bounds the lifetime of this object, whose destructor has to put the mask
    // back.
    HostSignals signals(stops);
    sigset_t during;
    pthread_sigmask(SIG_SETMASK, nullptr, &during);
    EXPECT_EQ(sigismember(&during, SIGUSR1), 0);
    EXPECT_EQ(sigismember(&during, SIGUSR2), 1);
    send_to_this_thread(SIGUSR1);
    // An ignored signal is discarded on arrival, so there is nothing to take.
    EXPECT_EQ(signals.take(), 0);
    // Left pending at the end: taken, not left to strike.
    send_to_this_thread(SIGUSR2);
  }
  // By default SIGUSR2 ends the process. One still pending when the mask is restored would do so,
  // hence it has to be taken before that.
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  // Compared with the mask from before rather than with 0, since the test runner may itself have
  // had the signal blocked.
  EXPECT_EQ(sigismember(&after, SIGUSR2), sigismember(&before, SIGUSR2));
  // A signal's action belongs to the whole process, so later tests would inherit the ignore if it
  // were not put back.
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST(HostSignals, TheTerminatingSignalsAreThoseThatEndAProcessAndNoFault) {
  const std::vector<int> signals = terminating_signals();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGXCPU, SIGRTMIN}) {
    EXPECT_NE(std::find(signals.begin(), signals.end(), signal), signals.end()) << signal;
  }
  // The first five report faults or an abort; SIGKILL and SIGSTOP can be neither caught nor
  // blocked; the rest stop, continue or leave a process by default, but do not end it.
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGKILL, SIGSTOP, SIGTSTP, SIGCONT, SIGWINCH,
                           SIGCHLD}) {
    EXPECT_EQ(std::find(signals.begin(), signals.end(), signal), signals.end()) << signal;
  }
}

TEST(StopKeys, QAndEscQuitCtrlCInterruptsAnythingElseGoesOn) {
  struct Case {
    char key;
    StopKey stop;
    int exit_code;
  };
  // Ctrl+C arrives as the byte 0x03 and exits with 130, that is 128 plus SIGINT's 2. A plain 'c'
  // and Ctrl+Z, 0x1a, do not stop the run.
  for (const Case& c : {Case{'q', StopKey::Quit, 0}, Case{'Q', StopKey::Quit, 0}, Case{0x1b, StopKey::Quit, 0},
                        Case{0x03, StopKey::Interrupt, 130}, Case{' ', StopKey::None, 0}, Case{'c', StopKey::None, 0},
                        Case{0x1a, StopKey::None, 0}}) {
    EXPECT_EQ(stop_key_of(c.key), c.stop) << static_cast<int>(c.key);
    EXPECT_EQ(stopped_exit_code(c.stop), c.exit_code) << static_cast<int>(c.key);
  }
}

// Waits for the vertical retrace as the intro does, forever.
void wait_for_retraces(RunTimeServices&, PortIo& ports) {
  // The first inner loop waits out a retrace already in progress and the second waits for the next
  // to begin, so one round spans one retrace start. No condition ends the loop; only an exception
  // out of inPort can.
  for (;;) {
    while ((ports.inPort(0x3DA) & 0x08) != 0) {
    }
    while ((ports.inPort(0x3DA) & 0x08) == 0) {
    }
  }
}

// The members are atomic because the run has its own thread while the test reads them. A single
// early retrace sets early for good.
class CountingObserver final : public RunObserver {
 public:
  void run_started(Clock::time_point) override { started.store(true); }
  void run_ended(Clock::time_point) override { ended.store(true); }
  void retrace_started(const FrameView&, Clock::time_point due, Clock::time_point reached) override {
    if (reached < due) early.store(true);
    retraces.fetch_add(1);
  }
  std::atomic<bool> started{false};
  std::atomic<bool> ended{false};
  std::atomic<bool> early{false};
  std::atomic<int> retraces{0};
};

TEST(ProgramThread, AProgramThatNeverEndsRunsOnTheRealClockUntilTheHostStopsIt) {
  CountingObserver observer;
  const PcProgram program = wait_for_retraces;
  PcConfig config;
  // Construction starts the run; no further call is made before pictures are awaited. The observer
  // is declared earlier so that it outlives the run that points to it.
  ProgramThread run(program, config, {.observer = &observer, .make_console = {}});
  DisplayFrame frame;
  std::uint64_t retrace = 0;
  // A few retraces' pictures reach the slot, each no earlier than due.
  for (int seen = 0; seen < 3;) {
    if (run.latest().take_newer(frame, retrace, Clock::now() + std::chrono::hours(1)) ==
        LatestFrame::Wait::NewPicture) {
      ++seen;
    }
  }
  run.stop();
  // A picture may still be waiting after the stop, so takes are repeated until Finished, and only
  // then are the exit code and the observer read.
  while (run.latest().take_newer(frame, retrace, Clock::now() + std::chrono::hours(1)) !=
         LatestFrame::Wait::Finished) {
  }
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_TRUE(observer.started.load());
  EXPECT_TRUE(observer.ended.load());
  // At least 3, not exactly: the slot keeps only the latest picture, so a slow host sees fewer
  // than there were retraces.
  EXPECT_GE(observer.retraces.load(), 3);
  EXPECT_FALSE(observer.early.load());
}

}  // namespace
}  // namespace relief
