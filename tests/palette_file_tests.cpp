// loadPalette: "logo.pal" into targetPalette and the colour registers.
#include <gtest/gtest.h>

#include <numeric>

#include "tests/support/test_pc.h"

namespace relief {
namespace {

// The two places loadPalette fills, kept apart because they differ for bytes above 63: target
// holds the whole byte as a 16-bit number, registers its low six bits.
struct LoadedPalette {
  int exit_code;
  std::array<std::int16_t, 768> target;
  DacLevels registers;
};

// Runs loadPalette alone on the given machine. The state exists only inside the callback, so both
// arrays are copied out there. If loadPalette ends the run early the copies are skipped and the
// arrays stay zero, so check exit_code first.
LoadedPalette load(test::TestPc& machine) {
  LoadedPalette result{};
  result.exit_code = machine.run([&](RunTimeServices& run_time, PortIo& ports) {
    IntroState state(run_time, ports);
    loadPalette(state);
    result.target = state.targetPalette;
    result.registers = machine.pc->adapter().dac();
  });
  return result;
}

TEST(PaletteFile, AWholeFileFillsTargetAndRegistersInOrder) {
  test::TestPc machine;
  std::vector<std::uint8_t> bytes(768);
  // Values stay below 64, so target and registers must both equal the file. Neighbours differ (0,
  // 7, 14, ...), so a shifted or swapped channel shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 7) % 64);
  machine.folder.write("logo.pal", bytes);
  const LoadedPalette loaded = load(machine);
  ASSERT_EQ(loaded.exit_code, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(loaded.target[i], bytes[i]) << i;
    EXPECT_EQ(loaded.registers[i], bytes[i]) << i;
  }
}

TEST(PaletteFile, AMissingFileIsCreatedEmptyAndGivesBlack) {
  test::TestPc machine;
  const LoadedPalette loaded = load(machine);
  EXPECT_EQ(loaded.exit_code, 0);
  EXPECT_EQ(machine.console.output, "");
  EXPECT_TRUE(std::all_of(loaded.target.begin(), loaded.target.end(), [](std::int16_t v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(loaded.registers.begin(), loaded.registers.end(), [](std::uint8_t v) { return v == 0; }));
  // The listing must hold exactly this one name, so a second file left behind would fail too.
  EXPECT_EQ(machine.folder.entries(), std::vector<std::string>{"logo.pal"});
  EXPECT_TRUE(machine.folder.read("logo.pal").empty());
}

TEST(PaletteFile, AShortFileReadsZerosFromItsEndOn) {
  test::TestPc machine;
  std::vector<std::uint8_t> bytes(100, 33);
  // The last byte has a value of its own, so that stopping one byte early or repeating the last
  // byte shows.
  bytes[99] = 44;
  machine.folder.write("logo.pal", bytes);
  const LoadedPalette loaded = load(machine);
  // Entry n takes bytes 3n to 3n + 2, so entry 32 is bytes 96 to 98. Entry 33 is split by the
  // file's end: its red is read, its green and blue are 0.
  EXPECT_EQ(loaded.target[3 * 32 + 2], 33) << "entry 32 comes whole from the file";
  EXPECT_EQ(loaded.target[99], 44) << "entry 33's red is byte 99";
  EXPECT_EQ(loaded.target[100], 0);
  EXPECT_EQ(loaded.target[101], 0);
  EXPECT_TRUE(std::all_of(loaded.target.begin() + 102, loaded.target.end(), [](std::int16_t v) { return v == 0; }));
  EXPECT_EQ(machine.folder.read("logo.pal").size(), 100u) << "reading never changes the file";
}

TEST(PaletteFile, BytesAreUnsignedAndUnmaskedInTheTargetButSixBitInTheRegisters) {
  test::TestPc machine;
  std::vector<std::uint8_t> bytes(800, 0);
  bytes[0] = 26;   // no end-of-file mark
  bytes[1] = 255;  // not -1
  bytes[2] = 200;
  std::fill(bytes.begin() + 768, bytes.end(), 63);  // never read
  machine.folder.write("logo.pal", bytes);
  const LoadedPalette loaded = load(machine);
  EXPECT_EQ(loaded.target[0], 26);
  EXPECT_EQ(loaded.target[1], 255);
  EXPECT_EQ(loaded.target[2], 200);
  EXPECT_EQ(loaded.registers[1], 63);
  // 200 is 3 * 64 + 8, so its low six bits are 8; 255 leaves 63.
  EXPECT_EQ(loaded.registers[2], 8);
  EXPECT_EQ(loaded.target[767], 0);
}

TEST(PaletteFile, ADirectoryNamedLogoPalIsAnAccessError) {
  test::TestPc machine;
  // The name exists but is no file, so this is neither the missing-file case, which would create
  // it, nor a readable palette.
  std::filesystem::create_directory(machine.folder / "logo.pal");
  EXPECT_EQ(load(machine).exit_code, 255);
  EXPECT_EQ(machine.console.output, "\r\nPath/File access error in module KARVEN   at address 1000:0040\r\n");
}

}  // namespace
}  // namespace relief
