// Byte access relative to a base: where the direct path reaches, and what
// the bus behind it keeps right (the wrap at 1 MiB, unmapped space, charged
// video stores, decorators with a base of their own).
#include <gtest/gtest.h>

#include <functional>

#include "platform/interfaces/forwarding_run_time.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

// Tests peeks and pokes made relative to a segment base: the byte reached is at base * 16 +
// offset, wrapped at 1 MiB. on_pc starts a new emulated PC in graphics mode for each body, so no
// case sees another's memory or base. The bodies set a base, poke, and then usually move the base
// before peeking, which shows whether the address was formed correctly. This covers aliases of one
// byte, addresses with no memory behind them, the time charged for video stores, and decorators
// that hold a base of their own.
constexpr CodeAddress kHere{0x2000, 0x0010};

// Runs `body` on a fresh PC in mode 13.
void on_pc(const std::function<void(RunTimeServices&, test::TestPc&)>& body, PcConfig config = {}) {
  test::TestPc machine(config);
  const int exit_code = machine.run([&](RunTimeServices& run_time, PortIo&) {
    run_time.setScreenMode(kHere, kGraphicsMode);
    body(run_time, machine);
  });
  // Guards against a body that ended early: if the run stopped with an error, its remaining
  // expectations never ran.
  ASSERT_EQ(exit_code, 0);
}

TEST(ByteAccess, ReadsAndWritesReachTheSameByteFromEveryBaseThatNamesIt) {
  struct Case {
    const char* what;
    Segment write_base;
    std::uint16_t write_offset;
    Segment read_base;
    std::uint16_t read_offset;
  };
  // Each pair names one address. 1000h:0123h and 1001h:0113h both give 10123h; A7D0h:5 gives
  // A7D05h, which is 32,005 bytes into video memory; 9FFFh:0010h gives A0000h; FFFFh:0015h gives
  // 100005h, which wraps to 00005h.
  const Case cases[] = {
      {"a block, read from the next paragraph", 0x1000, 0x0123, 0x1001, 0x0113},
      {"video memory from A7D0h, read from A000h", 0xA7D0, 5, kVideoSegment, 32005},
      {"conventional memory running on into video memory", 0x9FFF, 0x0010, kVideoSegment, 0},
      {"the first 64 KiB, read back above 1 MiB (A20 off)", 0x0000, 0x0005, 0xFFFF, 0x0015},
      {"above 1 MiB, read back in the first 64 KiB", 0xFFFF, 0x0020, 0x0000, 0x0010},
  };
  for (const Case& c : cases) {
    on_pc([&c](RunTimeServices& run_time, test::TestPc&) {
      run_time.setByteAccessBase(c.write_base);
      run_time.pokeByte(c.write_offset, 0x5A);
      run_time.setByteAccessBase(c.read_base);
      EXPECT_EQ(run_time.peekByte(c.read_offset), 0x5A) << c.what;
      EXPECT_EQ(run_time.byteAccess().byteAccessBase(), c.read_base) << c.what;
    });
  }
}

TEST(ByteAccess, UnmappedSpaceReadsFFhAndKeepsNothing) {
  on_pc([](RunTimeServices& run_time, test::TestPc&) {
    // The first base, B000h, starts right after the 64 KiB of video memory.
    for (const Segment base : {Segment{0xB000}, Segment{0xC800}, Segment{0xFFFE}}) {
      run_time.setByteAccessBase(base);
      run_time.pokeByte(0, 0x12);
      EXPECT_EQ(run_time.peekByte(0), 0xFF) << base;
    }
    // Video memory's last byte, then the first unmapped one.
    run_time.setByteAccessBase(kVideoSegment);
    run_time.pokeByte(0xFFFF, 0x34);
    EXPECT_EQ(run_time.peekByte(0xFFFF), 0x34);
    // A001h:FFF0h is A0010h + FFF0h = B0000h, the byte right after AFFFFh, which was written
    // above. The base itself is still inside video memory, so the end has to be checked for the
    // full address, not for the base.
    run_time.setByteAccessBase(0xA001);
    EXPECT_EQ(run_time.peekByte(0xFFF0), 0xFF);
  });
}

TEST(ByteAccess, OnAChargedMachineVideoStoresTakeTimeAndOthersDoNot) {
  on_pc(
      [](RunTimeServices& run_time, test::TestPc& machine) {
        // Indices 0 to 99 at 2 bytes each make the 200 bytes that the loops below fill.
        const Segment block = run_time.allocateArray(kHere, 0, 99, 2);
        const EmulatedTime start = machine.clock.now();
        run_time.setByteAccessBase(block);
        for (std::uint16_t offset = 0; offset < 200; ++offset) run_time.pokeByte(offset, 1);
        EXPECT_EQ(machine.clock.now(), start) << "conventional memory is not the adapter's";
        run_time.setByteAccessBase(kVideoSegment);
        for (std::uint16_t offset = 0; offset < 200; ++offset) run_time.pokeByte(offset, 1);
        // 200 stores at a cost of 7 each add 1,400 to the clock; the stores to the block added
        // nothing.
        EXPECT_EQ(machine.clock.now(), start + 200 * 7);
        EXPECT_EQ(machine.pc->adapter().screen()[199], 1);
      },
      PcConfig{.costs = {.video_store = 7, .port_access = 0}});
}

// Watches nothing; only passes through.
class PassThrough final : public ForwardingRunTime {
 public:
  using ForwardingRunTime::ForwardingRunTime;
};

TEST(ByteAccess, ADecoratorKeepsItsOwnBaseOnTheSameMemoryAndLoadsImagesThere) {
  test::TestPc machine;
  machine.folder.write("image.bin", test::memory_image({1, 2, 3}));
  const int exit_code = machine.run([](RunTimeServices& run_time, PortIo&) {
    const Segment block = run_time.allocateArray(kHere, 0, 99, 2);
    PassThrough watch(run_time);
    run_time.setByteAccessBase(kVideoSegment);
    // From here the two bases differ: run_time points at video memory and watch at the block.
    watch.setByteAccessBase(block);
    watch.loadMemoryImage(kHere, "image.bin", 1, true);
    run_time.setByteAccessBase(block);
    // The image went to offset 1 of the block, so byte 0 is still 0 and the values 1, 2, 3 sit at
    // offsets 1 to 3. Had the load used run_time's base, they would be in video memory instead.
    EXPECT_EQ(run_time.peekByte(0), 0);
    EXPECT_EQ(run_time.peekByte(1), 1);
    EXPECT_EQ(run_time.peekByte(3), 3);
    // Written through the decorator and read through run_time below: the bases are separate, the
    // memory is one.
    watch.pokeByte(10, 9);
    EXPECT_EQ(run_time.peekByte(10), 9);
  });
  EXPECT_EQ(exit_code, 0);
}

}  // namespace
}  // namespace relief
