// loadImage and selectRow: the picture buffer, its halves and "logo.bin".
#include <gtest/gtest.h>

#include "intro/call_sites.h"
#include "platform/interfaces/image_buffer.h"
#include "tests/support/fakes.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

// Checks how "logo.bin" reaches the picture buffer and how rows are found in it afterwards. The
// helper `load` allocates the buffer, calls loadImage and copies out what lies in the buffer and
// just past rows 99 and 199, so that the tests can judge it once the run is over. Files that
// cannot be loaded are judged by exit code 255 and the console's report. One test works without a
// file and checks selectRow's arithmetic alone.
constexpr std::size_t kBufferBytes = kImageBufferBytes;

// A copy of what the run left, since its memory is read through the run-time services inside the
// run. The bytes right of column 319 and those below a row are taken by plain offsets, with no
// stop at the end of a half.
struct LoadedImage {
  int exit_code = -1;
  std::vector<std::uint8_t> buffer;  // imageBuffer and the 64 bytes after it
  std::vector<std::uint8_t> below_row_99, below_row_199;
  std::uint8_t right_of_319_row_99 = 0, right_of_319_row_199 = 0;
};

// Runs the intro's first step and loadImage, then looks at the buffer as the sweep does.
LoadedImage load(test::TestPc& machine) {
  LoadedImage result;
  result.exit_code = machine.run([&](RunTimeServices& run_time, PortIo& ports) {
    IntroState state(run_time, ports);
    // The buffer must exist before loadImage, which loads into it.
    state.imageBuffer =
        run_time.allocateArray(call_site::kAllocateImageBuffer, 0, kImageBufferUpperBound, kImageBufferElementSize);
    loadImage(state);
    run_time.setByteAccessBase(state.imageBuffer);
    // The buffer has 64,402 bytes, so the last offset read is 64,465 and the 16-bit cast does not
    // wrap.
    for (std::uint32_t i = 0; i < kBufferBytes + 64; ++i) {
      result.buffer.push_back(run_time.peekByte(static_cast<std::uint16_t>(i)));
    }
    for (std::int16_t y : {std::int16_t{99}, std::int16_t{199}}) {
      selectRow(state, y);
      // The offsets that follow count from the start of the row's half, so selectRow has to come
      // first and the base has to move from the whole buffer to that half.
      run_time.setByteAccessBase(state.sourceHalf);
      auto& below = y == 99 ? result.below_row_99 : result.below_row_199;
      // For row 99 this starts at 31,680 + 320 = 32,000, the first byte after the upper half; for
      // row 199 the same offset in the lower half is byte 64,000 of the buffer.
      for (int x = 0; x < 320; ++x) below.push_back(run_time.peekByte(static_cast<std::uint16_t>(state.rowOffset + x + 320)));
      (y == 99 ? result.right_of_319_row_99 : result.right_of_319_row_199) =
          run_time.peekByte(static_cast<std::uint16_t>(state.rowOffset + 319 + 1));
    }
  });
  return result;
}

// The values run from 1 to 251 and leave out 0, so a zero in the buffer means that nothing was
// loaded there. The period of 251 does not divide 256 or 320, so data shifted by a row or by 256
// bytes would not match.
std::vector<std::uint8_t> numbered_picture(std::size_t bytes) {
  std::vector<std::uint8_t> picture(bytes);
  for (std::size_t i = 0; i < bytes; ++i) picture[i] = static_cast<std::uint8_t>(1 + i % 251);
  return picture;
}

TEST(SelectRow, RowsAddressTheirHalves) {
  struct Case {
    std::int16_t row;
    std::int16_t offset;
    bool lower;
  };
  test::NoRunTime run_time;
  VirtualClock clock;
  VgaAdapter adapter(clock);
  IntroState state(run_time, adapter);
  // No buffer is allocated here, so both starts are set by hand to any plausible segment.
  state.upperHalfStart = 0x1000;
  // Segments count in 16-byte steps: 2000 of them are 32,000 bytes, or 100 rows of 320. The
  // screen's halves lie the same distance apart, A000h + 7D0h = A7D0h.
  state.lowerHalfStart = 0x1000 + 2000;
  // The offset begins again at 0 with row 100, so row 150 gives 50 * 320 = 16,000. Counted from
  // row 0, row 199 would need 63,680, too much for a signed 16-bit offset.
  for (const Case& c : {Case{0, 0, false}, Case{1, 320, false}, Case{99, 31680, false}, Case{100, 0, true},
                        Case{150, 16000, true}, Case{199, 31680, true}}) {
    selectRow(state, c.row);
    EXPECT_EQ(state.rowOffset, c.offset) << c.row;
    EXPECT_EQ(state.sourceHalf, c.lower ? state.lowerHalfStart : state.upperHalfStart) << c.row;
    EXPECT_EQ(state.screenHalf, c.lower ? 0xA7D0 : 0xA000) << c.row;
  }
}

TEST(LogoImage, DataLandsAtTheBufferStartWhateverTheHeaderSays) {
  test::TestPc machine;
  const auto picture = numbered_picture(64000);
  machine.folder.write("logo.bin", test::memory_image(picture));
  const LoadedImage loaded = load(machine);
  ASSERT_EQ(loaded.exit_code, 0);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), loaded.buffer.begin()));
  // The 402 bytes after the picture must still hold the zeros of a fresh buffer.
  EXPECT_TRUE(std::all_of(loaded.buffer.begin() + 64000, loaded.buffer.begin() + kBufferBytes,
                          [](std::uint8_t b) { return b == 0; }));
}

TEST(LogoImage, ReadsPastAHalfRunOnIntoTheNextBytes) {
  test::TestPc machine;
  const auto picture = numbered_picture(64000);
  machine.folder.write("logo.bin", test::memory_image(picture));
  const LoadedImage loaded = load(machine);
  EXPECT_EQ(loaded.below_row_99[5], picture[32005]) << "below row 99 is row 100";
  // One step right of column 319 is 31,680 + 320 = 32,000, which is column 0 of row 100.
  EXPECT_EQ(loaded.right_of_319_row_99, picture[32000]);
  EXPECT_EQ(loaded.below_row_199[5], 0) << "byte 64,005 stays 0 after a 64,000-byte load";
  EXPECT_EQ(loaded.right_of_319_row_199, 0);
}

TEST(LogoImage, LengthsUpToTheBufferEndAreLoadedAsTheyStand) {
  struct Case {
    std::size_t data_bytes;
    std::uint16_t length;
  };
  // The last case has one data byte more than its header announces, and that byte must stay out of
  // the buffer. The 64,402 case leaves no rest to check, and the 0 case leaves nothing to compare.
  for (const Case& c : {Case{0, 0}, Case{1000, 1000}, Case{64001, 64001}, Case{64402, 64402}, Case{64001, 64000}}) {
    test::TestPc machine;
    const auto data = numbered_picture(c.data_bytes);
    machine.folder.write("logo.bin", test::memory_image(data, c.length));
    const LoadedImage loaded = load(machine);
    ASSERT_EQ(loaded.exit_code, 0) << c.length << ": " << machine.console.output;
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + c.length, loaded.buffer.begin())) << c.length;
    EXPECT_TRUE(std::all_of(loaded.buffer.begin() + c.length, loaded.buffer.begin() + kBufferBytes,
                            [](std::uint8_t b) { return b == 0; }))
        << c.length << ": the rest of the buffer keeps its zeros";
  }
}

TEST(LogoImage, BadFilesEndInTheirReport) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    const char* report;
  };
  const auto picture = numbered_picture(64000);
  auto wrong_marker = test::memory_image(picture);
  // The marker is 253, so this is off by one while the rest of the file is good.
  wrong_marker[0] = 254;
  // The 6-byte file lacks the last byte of the 7-byte header, the short one announces 64,000 bytes
  // but has 63,000, and 64,403 is one more than the buffer holds.
  const Case cases[] = {
      {"wrong marker", wrong_marker, "Bad file mode"},
      {"6-byte file", {0xFD, 0, 0xA0, 0, 0, 0}, "Bad file mode"},
      {"short data", test::memory_image(numbered_picture(63000), 64000), "Bad file mode"},
      {"length beyond the buffer", test::memory_image(numbered_picture(64403), 64403), "Bad file mode"},
      {"largest length", test::memory_image(numbered_picture(65535), 65535), "Bad file mode"},
  };
  for (const Case& c : cases) {
    // A new machine for each case keeps the console output and the folder of one case out of the
    // next.
    test::TestPc machine;
    machine.folder.write("logo.bin", c.file);
    const LoadedImage loaded = load(machine);
    EXPECT_EQ(loaded.exit_code, 255) << c.what;
    EXPECT_EQ(machine.console.output,
              std::string("\r\n") + c.report + " in module KARVEN   at address 1000:0080\r\n") << c.what;
  }
}

TEST(LogoImage, ALengthBeyondTheBufferWritesNothing) {
  test::TestPc machine;
  machine.folder.write("logo.bin", test::memory_image(numbered_picture(65535), 65535));
  std::vector<std::uint8_t> after;
  machine.run([&](RunTimeServices& run_time, PortIo& ports) {
    IntroState state(run_time, ports);
    state.imageBuffer =
        run_time.allocateArray(call_site::kAllocateImageBuffer, 0, kImageBufferUpperBound, kImageBufferElementSize);
    // Watch the memory that follows the buffer: another block allocated right after it.
    const Segment next = run_time.allocateArray({0, 0}, 0, 99, 2);
    // The error leaves loadImage as an exception, and memory can be inspected only before it
    // leaves the run, so the bytes are collected in the handler.
    try {
      loadImage(state);
    } catch (...) {
      run_time.setByteAccessBase(state.imageBuffer);
      // The picture's first byte would be 1, so a 0 here shows that not even the start of the
      // buffer was written.
      after.push_back(run_time.peekByte(0));
      run_time.setByteAccessBase(next);
      // The second block has elements 0 to 99 of 2 bytes each, 200 bytes in all.
      for (std::uint16_t i = 0; i < 200; ++i) after.push_back(run_time.peekByte(i));
      // Passed on so that the run ends as it would without this handler.
      throw;
    }
  });
  // One byte of the buffer and 200 of the next block. The count also proves that the handler ran:
  // had loadImage returned, `after` would be empty and the check below would pass on nothing.
  ASSERT_EQ(after.size(), 201u);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(LogoImage, OpenFailuresEndInTheirReport) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*prepare)(const test::TempDir&);
    const char* report;
  };
  // A directory does have the name "logo.bin" but cannot be opened as a file, so its report
  // differs from that of a missing one.
  const Case cases[] = {
      {"missing", [](const test::TempDir&) {}, "File not found"},
      {"a directory", [](const test::TempDir& dir) { std::filesystem::create_directory(dir / "logo.bin"); },
       "Path/File access error"},
  };
  for (const Case& c : cases) {
    test::TestPc machine;
    c.prepare(machine.folder);
    EXPECT_EQ(load(machine).exit_code, 255) << c.what;
    EXPECT_EQ(machine.console.output,
              std::string("\r\n") + c.report + " in module KARVEN   at address 1000:0080\r\n") << c.what;
  }
}

}  // namespace
}  // namespace relief
