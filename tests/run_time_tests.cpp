// The run-time library: files, timer, memory, modes and the error report.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/error_report.h"
#include "tests/support/child_process.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

// The address handed to the run-time calls as their caller's. report_for spells it out as
// 2000:0123, so the two must change together.
constexpr CodeAddress kHere{0x2000, 0x0123};

// Runs `body` on a fresh machine; returns the exit code and what the console got.
struct Outcome {
  int exit_code;
  std::string report;
};
// The machine belongs to the caller, so a test can fill its folder beforehand and look at files or
// the video mode afterwards. The console is read after the run has returned, when an error report
// has already been written.
Outcome run_on(test::TestPc& machine, const std::function<void(RunTimeServices&)>& body) {
  const int exit_code = machine.run([&](RunTimeServices& run_time, PortIo&) { body(run_time); });
  return {exit_code, machine.console.output};
}

// The whole console output is compared with this text, so the line breaks at both ends and the
// three spaces after KARVEN count.
std::string report_for(const char* text) {
  return std::string("\r\n") + text + " in module KARVEN   at address 2000:0123\r\n";
}

TEST(ErrorReport, TextsOfTheNumberedErrors) {
  // The last two numbers, 1 and 255, have no text of their own here and show the fallback.
  const std::pair<int, const char*> texts[] = {
      {5, "Illegal function call"}, {7, "Out of memory"},   {52, "Bad file name or number"},
      {53, "File not found"},       {54, "Bad file mode"},  {55, "File already open"},
      {64, "Bad file name"},        {67, "Too many files"}, {70, "Permission denied"},
      {75, "Path/File access error"}, {76, "Path not found"}, {1, "Unprintable error"},
      {255, "Unprintable error"}};
  for (auto [number, text] : texts) EXPECT_EQ(error_text(number), text) << number;
  // Both halves of the address are upper-case hexadecimal padded to four digits: 0x0A0B prints as
  // 0A0B, not A0B.
  EXPECT_EQ(format_error_report(53, {0xBEEF, 0x0A0B}), "\r\nFile not found in module KARVEN   at address BEEF:0A0B\r\n");
}

TEST(BinaryFiles, AnExistingFileIsNeitherTruncatedNorChanged) {
  test::TestPc machine;
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  machine.folder.write("data.bin", bytes);
  // The length of the string sets how many bytes are read: two spaces fetch the first two of the
  // three bytes.
  std::string text = "  ";
  const Outcome outcome = run_on(machine, [&](RunTimeServices& run_time) {
    run_time.openBinaryFile(kHere, "data.bin", 3);
    run_time.getFromFile(kHere, 3, text);
    run_time.closeFile(kHere, 3);
  });
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(text, std::string("\x01\x02", 2));
  EXPECT_EQ(machine.folder.read("data.bin"), bytes);
}

TEST(BinaryFiles, ReadsPastTheEndGiveZerosAndKeepThePosition) {
  test::TestPc machine;
  machine.folder.write("data.bin", std::vector<std::uint8_t>{9});
  // None of the buffers starts out as zeros, so a read that left its buffer alone at the end of
  // the file would be noticed.
  std::string first = " ", second = "xx", third = " ";
  run_on(machine, [&](RunTimeServices& run_time) {
    run_time.openBinaryFile(kHere, "data.bin", 1);
    run_time.getFromFile(kHere, 1, first);
    run_time.getFromFile(kHere, 1, second);
    run_time.getFromFile(kHere, 1, third);
  });
  EXPECT_EQ(first, "\x09");
  // Built from a count because a literal of zero bytes would end at its first one and compare as
  // an empty string.
  EXPECT_EQ(second, std::string(2, '\0'));
  EXPECT_EQ(third, std::string(1, '\0'));
}

TEST(BinaryFiles, AReadOnlyFileOpensReadOnly) {
  test::TestPc machine;
  machine.folder.write("data.bin", std::vector<std::uint8_t>{42});
  ASSERT_EQ(chmod((machine.folder / "data.bin").c_str(), 0444), 0);
  // Root may write any file: the run is a user's, who may search the folder.
  ASSERT_EQ(chmod(machine.folder.path().c_str(), 0755), 0);
  // The byte comes back as the return value because a child process changes its own copy of the
  // memory, not the parent's.
  const std::optional<std::string> read = test::in_a_child_as_a_user([&machine] {
    std::string text = " ";
    const Outcome outcome = run_on(machine, [&](RunTimeServices& run_time) {
      run_time.openBinaryFile(kHere, "data.bin", 1);
      run_time.getFromFile(kHere, 1, text);
    });
    // A failed run returns its exit code and report in place of the byte, so the comparison below
    // prints the reason.
    return outcome.exit_code == 0 ? text : "exit code " + std::to_string(outcome.exit_code) + outcome.report;
  });
  ASSERT_TRUE(read.has_value()) << "the child did not run as a user";
  EXPECT_EQ(*read, "\x2a");
}

TEST(BinaryFiles, AFileThatRefusesWritingOpensReadOnlyEvenForRoot) {
  // /proc/version refuses O_RDWR to everyone, which root's chmod test cannot show.
  FileDescriptor proc(open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!proc.is_open()) GTEST_SKIP() << "no /proc";
  DosFiles files(proc.get(), true);
  files.open_binary("version", 1);
  // Five bytes are enough for the word that /proc/version starts with on Linux; the rest of the
  // text varies from one kernel to another.
  std::array<std::uint8_t, 5> bytes{};
  files.read(1, bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Linux");
}

TEST(BinaryFiles, MisusedFileNumbersAndNamesRaiseTheirErrors) {
  // Each body must end in a run-time error, and text is the message expected for it.
  struct Case {
    const char* what;
    std::function<void(RunTimeServices&)> body;
    const char* text;
  };
  const Case cases[] = {
      {"number 0", [](RunTimeServices& rt) { rt.openBinaryFile(kHere, "a", 0); }, "Bad file name or number"},
      {"number 256", [](RunTimeServices& rt) { rt.openBinaryFile(kHere, "a", 256); }, "Bad file name or number"},
      {"read unopened", [](RunTimeServices& rt) { std::string t = " "; rt.getFromFile(kHere, 4, t); },
       "Bad file name or number"},
      {"open twice",
       [](RunTimeServices& rt) {
         // Opening a file that does not exist yet is no error, so the first call succeeds. The
         // second uses another name: what clashes is file number 1, not the file.
         rt.openBinaryFile(kHere, "a", 1);
         rt.openBinaryFile(kHere, "b", 1);
       },
       "File already open"},
      {"sixteen files",
       [](RunTimeServices& rt) {
         // Names and numbers all differ, so nothing is opened twice and the number of open files
         // is what gets refused.
         for (std::int16_t n = 1; n <= 16; ++n) rt.openBinaryFile(kHere, "f" + std::to_string(n), n);
       },
       "Too many files"},
      {"empty name", [](RunTimeServices& rt) { rt.openBinaryFile(kHere, "", 1); }, "Bad file name"},
      {"missing folder", [](RunTimeServices& rt) { rt.openBinaryFile(kHere, "no/such.pal", 1); }, "Path not found"},
      {"empty text", [](RunTimeServices& rt) { rt.firstCharCode(kHere, ""); }, "Illegal function call"},
      {"load missing", [](RunTimeServices& rt) { rt.loadMemoryImage(kHere, "none.bin", 0, true); }, "File not found"},
      {"mode 7", [](RunTimeServices& rt) { rt.setScreenMode(kHere, 7); }, "Illegal function call"},
      {"width 80 in mode 13",
       [](RunTimeServices& rt) {
         // The graphics mode has to be set first, as the refusal of 80 columns is tested for that
         // mode.
         rt.setScreenMode(kHere, kGraphicsMode);
         rt.setTextSize(kHere, 80, 25);
       },
       "Illegal function call"},
  };
  for (const Case& c : cases) {
    // A new machine for each case, so that open files, a changed mode or an earlier report cannot
    // leak into the next one.
    test::TestPc machine;
    const Outcome outcome = run_on(machine, c.body);
    EXPECT_EQ(outcome.exit_code, 255) << c.what;
    EXPECT_EQ(outcome.report, report_for(c.text)) << c.what;
  }
}

TEST(RunTime, FilesAreClosedAndTheStartUpModeRestoredOnBothWaysOut) {
  // The first pass leaves through endProgram. In the second, reopening number 1 raises an error,
  // so endProgram is not reached and the clean-up has to happen on the error path.
  for (bool fail : {false, true}) {
    test::TestPc machine;
    const Outcome outcome = run_on(machine, [&](RunTimeServices& run_time) {
      run_time.setScreenMode(kHere, kGraphicsMode);
      run_time.openBinaryFile(kHere, "a", 1);
      if (fail) run_time.openBinaryFile(kHere, "a", 1);
      run_time.endProgram();
    });
    EXPECT_EQ(outcome.exit_code, fail ? 255 : 0);
    // Read after the run, since the body itself had switched to the graphics mode.
    EXPECT_EQ(machine.pc->adapter().mode(), VideoMode::Text80x25);
    // The file number is free again: a second program on the same machine may open it.
    EXPECT_EQ(machine.run([](RunTimeServices& run_time, PortIo&) { run_time.openBinaryFile(kHere, "a", 1); }), 0);
  }
}

TEST(RunTime, AllocationsAreZeroFilledParagraphAlignedBlocks) {
  test::TestPc machine;
  std::vector<Segment> blocks;
  bool all_zero = true;
  run_on(machine, [&](RunTimeServices& run_time) {
    // The bounds are inclusive: 0 to 32200 is 32201 elements of 2 bytes, or 64402 bytes. That is
    // nearly a full 64 KB segment, yet a 16-bit offset can still count to its end without
    // wrapping.
    for (int i = 0; i < 2; ++i) blocks.push_back(run_time.allocateArray(kHere, 0, 32200, 2));
    // peekByte reads relative to this base, so the loop below goes through the first block.
    run_time.setByteAccessBase(blocks[0]);
    for (std::uint16_t offset = 0; offset < 64402; ++offset) all_zero = all_zero && run_time.peekByte(offset) == 0;
  });
  // Stops the test before blocks is indexed. If an allocation had failed, the run would have ended
  // early with all_zero still true, so that flag alone proves nothing.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_TRUE(all_zero);
  // Segments count in paragraphs of 16 bytes, so the size is rounded up: 64417 / 16 gives 4026,
  // and the second block starts right behind the first.
  EXPECT_EQ(blocks[1] - blocks[0], (64402 + 15) / 16);
}

TEST(Timer, SecondsSinceMidnightInWholeHundredths) {
  struct Case {
    double time_of_day;
    EmulatedTime elapsed;
    float seconds;
  };
  // One tick short of a hundredth must still read as the old value, while the full hundredth moves
  // it on. At 86399.99 that hundredth completes the 86400 seconds of a day, and the count starts
  // again.
  const Case cases[] = {
      {0.0, 0, 0.0f},
      {43200.0, kTicksPerSecond / 100 - 1, 43200.0f},
      {43200.0, kTicksPerSecond / 100, 43200.01f},
      {86399.99, kTicksPerSecond / 100, 0.0f},  // midnight: back to 0
      {65536.0, kTicksPerSecond / 20, 65536.05f},
  };
  for (const Case& c : cases) {
    VirtualClock clock(0);
    const TimeOfDay time_of_day(clock, c.time_of_day);
    // The clock moves after time_of_day was built, so the reading has to follow the clock and not
    // a value taken at construction.
    clock.charge(c.elapsed);
    // Above 65536 a float has steps of 1/128 second, so 65536.05 cannot be held exactly. The
    // division is done in double and rounded to float at the end, which lets the result be
    // compared for equality with the float literal.
    EXPECT_EQ(static_cast<float>(static_cast<double>(time_of_day.hundredths()) / 100.0), c.seconds)
        << c.time_of_day << " + " << c.elapsed;
  }
}

}  // namespace
}  // namespace relief
