// A current directory held in memory (the page's files) serves the intro as
// a folder on disk does: the same frames, the same errors, a missing palette
// added empty.
#include <gtest/gtest.h>

#include "intro/phases.h"
#include "platform/hosts/headless/headless_host.h"
#include "tests/support/sample_folder.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

using test::sample_file;

struct MemoryRun {
  int exit_code;
  std::vector<test::RecordedFrame> frames;
  std::string output;
};

// Plays the intro with the given folder as its current directory. The folder is passed by address
// and must outlive the run; files the intro creates appear in the caller's map, which the palette
// test relies on.
MemoryRun run_from(MemoryFolder& folder) {
  PcConfig config;
  config.memory_folder = &folder;
  test::RecordingConsole console;
  test::FrameRecorder recorder;
  const int exit_code = run_headless([](RunTimeServices& run_time, PortIo& ports) { runIntro(run_time, ports); },
                                     config, console, &recorder);
  return {exit_code, std::move(recorder.frames), console.output};
}

// The sizes are compared first, which keeps the index valid in both lists. Frames count as equal
// when screen, DAC and mode all agree.
bool same_frames(const std::vector<test::RecordedFrame>& a, const std::vector<test::RecordedFrame>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].screen != b[i].screen || a[i].dac != b[i].dac || a[i].mode != b[i].mode) return false;
  }
  return true;
}

TEST(MemoryFolder, PlaysTheSampleAsItsFolderOnDiskDoes) {
  MemoryFolder folder{{"logo.bin", sample_file("logo.bin")}, {"logo.pal", sample_file("logo.pal")}};
  const MemoryRun from_memory = run_from(folder);
  test::TestPc on_disk;
  on_disk.folder.write("logo.bin", sample_file("logo.bin"));
  on_disk.folder.write("logo.pal", sample_file("logo.pal"));
  ASSERT_EQ(on_disk.run_intro(), 0);
  EXPECT_EQ(from_memory.exit_code, 0);
  EXPECT_EQ(from_memory.frames.size(), 412U);
  EXPECT_TRUE(same_frames(from_memory.frames, on_disk.recorder.frames));
  // Still two entries: a run that finds both files adds none.
  EXPECT_EQ(folder.size(), 2U);
}

TEST(MemoryFolder, AMissingPaletteIsAddedEmptyAndPlaysBlack) {
  MemoryFolder folder{{"logo.bin", sample_file("logo.bin")}};
  const MemoryRun run = run_from(folder);
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_EQ(folder.count("logo.pal"), 1U);
  EXPECT_TRUE(folder.at("logo.pal").empty());
  // The fade-in holds black: every level of retrace 100's DAC is 0.
  ASSERT_GT(run.frames.size(), 100U);
  // Index 99 is the hundredth frame, since the list counts from 0; the size check above keeps the
  // access in range.
  for (std::uint8_t level : run.frames[99].dac) EXPECT_EQ(level, 0);
}

TEST(MemoryFolder, BadPicturesEndInTheReport) {
  struct Case {
    const char* what;
    // Kept apart from the bytes because an empty logo.bin is not the same as an absent one.
    bool has_picture;
    std::vector<std::uint8_t> picture;
    const char* report;
  };
  // The second picture has 8 bytes, enough for a header, so its first byte is what refuses it. The
  // third names 64000 bytes but carries 3.
  const Case cases[] = {
      {"no logo.bin", false, {}, "File not found"},
      {"not a memory image", true, {1, 2, 3, 4, 5, 6, 7, 8}, "Bad file mode"},
      {"shorter than its header says", true, test::memory_image({1, 2, 3}, 64000), "Bad file mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The palette is present in each case, so a failure can come only from logo.bin.
    MemoryFolder folder{{"logo.pal", sample_file("logo.pal")}};
    // Indexing the map creates the entry, so it must not be touched when the case wants the file
    // missing.
    if (c.has_picture) folder["logo.bin"] = c.picture;
    const MemoryRun run = run_from(folder);
    EXPECT_EQ(run.exit_code, 255);
    EXPECT_NE(run.output.find(c.report), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace relief
