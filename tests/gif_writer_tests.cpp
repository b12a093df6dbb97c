// The looping GIF, decoded again (giflib) and compared with the frames of the
// headless run.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "tests/support/sample_recording.h"
#include "tests/support/temp_dir.h"
#include "tools/record/gif_writer.h"

namespace relief::tool {
namespace {

using test::sample_excerpt;
using test::sample_recording;
// Writes GIFs, decodes them with giflib and plays them back on an RGB canvas as a viewer would.
// expect_gif_shows_the_run paints each image over the earlier ones, adds up the delays and
// compares the canvas with the recorded frames, scaled by the same FrameLayout, whose retraces
// fall in that image's time. The tests apply it to the sample recording and to a tiny run with one
// changed pixel. This constant is one retrace in centiseconds and links the two clocks.
constexpr double kFrameCs = 100.0 * kFrameRateDenominator / kFrameRateNumerator;

// Owns the giflib handle and closes it when destroyed. unique_ptr skips its deleter for null, so a
// file that failed to open needs no special care.
struct DecodedGif {
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> file{nullptr,
                                                            [](GifFileType* gif) { DGifCloseFile(gif, nullptr); }};
};

// DGifSlurp decodes every image up front, so the tests can index SavedImages. ADD_FAILURE records
// a failure without leaving the function; after a failed open the handle is null, which callers
// test before use.
DecodedGif read_gif(const std::filesystem::path& path) {
  int error = 0;
  DecodedGif gif;
  gif.file.reset(DGifOpenFileName(path.c_str(), &error));
  if (!gif.file || DGifSlurp(gif.file.get()) != GIF_OK) ADD_FAILURE() << "cannot decode " << path;
  return gif;
}

bool loops_forever(const SavedImage& first) {
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = first.ExtensionBlocks[i];
    // giflib keeps the data that follows an application block as the next entry of the array,
    // hence the pair and the loop that stops one short of the end.
    const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
      // The data is a 1 and then a little-endian repeat count, where 0 means without end.
      return data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
  }
  return false;
}

void expect_gif_shows_the_run(const std::filesystem::path& path, const Recording& recording,
                              const FrameLayout& layout) {
  const DecodedGif gif = read_gif(path);
  ASSERT_TRUE(gif.file);
  GifFileType& file = *gif.file;
  ASSERT_EQ(file.SWidth, layout.size().width);
  ASSERT_EQ(file.SHeight, layout.size().height);
  EXPECT_EQ(file.SColorMap, nullptr) << "no global colour table: each frame has its own";
  ASSERT_GT(file.ImageCount, 0);
  EXPECT_TRUE(loops_forever(file.SavedImages[0]));
  // The canvas outlives each image because a later image may cover only the part that changed;
  // what it leaves out must still be there from before.
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(file.SWidth) * static_cast<std::size_t>(file.SHeight) * 3);
  std::int64_t start_cs = 0;
  std::size_t next_retrace = 0;
  for (int k = 0; k < file.ImageCount; ++k) {
    const SavedImage& image = file.SavedImages[k];
    const GifImageDesc& desc = image.ImageDesc;
    ASSERT_NE(desc.ColorMap, nullptr);
    ASSERT_EQ(desc.ColorMap->ColorCount, 256);
    if (k == 0) {
      // The first image has nothing beneath it, so it has to cover the whole canvas.
      EXPECT_TRUE(desc.Left == 0 && desc.Top == 0 && desc.Width == file.SWidth && desc.Height == file.SHeight);
    }
    // These bounds must hold before the pixels are painted, or the writes below would leave the
    // canvas.
    ASSERT_LE(desc.Left + desc.Width, file.SWidth);
    ASSERT_LE(desc.Top + desc.Height, file.SHeight);
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        // RasterBits is packed to the image's own width, not the canvas's; the 256 colours
        // asserted above make every byte a valid index.
        const GifColorType colour = desc.ColorMap->Colors[image.RasterBits[y * desc.Width + x]];
        std::uint8_t* pixel =
            &canvas[3 * (static_cast<std::size_t>(desc.Top + y) * static_cast<std::size_t>(file.SWidth) +
                         static_cast<std::size_t>(desc.Left + x))];
        pixel[0] = colour.Red;
        pixel[1] = colour.Green;
        pixel[2] = colour.Blue;
      }
    }
    GraphicsControlBlock control{};
    // This fails for an image without a graphics control block, so each image must state its own
    // delay and disposal.
    ASSERT_EQ(DGifSavedExtensionToGCB(&file, k, &control), GIF_OK);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    ASSERT_GE(control.DelayTime, 2) << "browsers stretch shorter delays";
    const std::int64_t end_cs = start_cs + control.DelayTime;
    // Every retrace whose middle falls in this frame's time shows its own picture or a neighbour's.
    for (; next_retrace < recording.frames.size() &&
           (static_cast<double>(next_retrace) + 0.5) * kFrameCs < static_cast<double>(end_cs);
         ++next_retrace) {
      bool near = false;
      // Retrace 7 is compared with frames 6, 7 and 8; the first and last retraces have a neighbour
      // on one side only.
      for (std::size_t j = next_retrace == 0 ? 0 : next_retrace - 1;
           j <= next_retrace + 1 && j < recording.frames.size() && !near; ++j) {
        near = canvas == layout.scale_rgb(*recording.frames[j]);
      }
      ASSERT_TRUE(near) << "GIF frame " << k << " at retrace " << next_retrace + 1;
    }
    start_cs = end_cs;
  }
  // The counter runs on across images, so reaching the end means that no retrace's middle lies
  // after the GIF's last image.
  EXPECT_EQ(next_retrace, recording.frames.size());
  EXPECT_LE(std::abs(static_cast<double>(start_cs) - static_cast<double>(recording.frames.size()) * kFrameCs), 1.0)
      << "the GIF lasts as long as the run";
}

TEST(Gif, DecodesToTheRunFrameByFrameAndLastsAsLong) {
  for (auto [scale, aspect] : {std::pair{1, true}, {2, false}}) {
    test::TempDir out;
    const FrameLayout layout(scale, aspect);
    write_gif(out / "intro.gif", sample_recording(), layout);
    // The finished file must be alone in the folder, with no working file left beside it.
    EXPECT_EQ(out.entries(), std::vector<std::string>{"intro.gif"});
    expect_gif_shows_the_run(out / "intro.gif", sample_recording(), layout);
  }
}

TEST(Gif, UnchangedPixelsAreLeftOutOfAFrame) {
  // A hold, then one pixel changes: the second frame covers just that pixel.
  Recording recording;
  auto first = std::make_shared<Frame>();
  // The ramp gives palette entry 9 the colour (27, 28, 29).
  for (std::size_t i = 0; i < kPaletteBytes; ++i) first->colours[i] = static_cast<std::uint8_t>(i);
  auto second = std::make_shared<Frame>(*first);
  // The one changed pixel is at column 17 of row 5.
  second->pixels[5 * 320 + 17] = 9;
  for (int i = 0; i < 10; ++i) recording.frames.push_back(i < 5 ? FramePtr(first) : FramePtr(second));
  test::TempDir out;
  const FrameLayout layout(2, true);
  write_gif(out / "two.gif", recording, layout);
  const DecodedGif gif = read_gif(out / "two.gif");
  ASSERT_TRUE(gif.file);
  ASSERT_EQ(gif.file->ImageCount, 2);
  const GifImageDesc& desc = gif.file->SavedImages[1].ImageDesc;
  // At scale 2, column 17 starts at 34 and is 2 wide.
  EXPECT_EQ(desc.Left, 34);
  EXPECT_EQ(desc.Width, 2);
  // The height of a row depends on the layout, so the rectangle's first and last rows are mapped
  // back and must both come from source row 5.
  EXPECT_EQ(layout.source_row(desc.Top), 5);
  EXPECT_EQ(layout.source_row(desc.Top + desc.Height - 1), 5);
  // The rectangle's right and bottom edges are exclusive: 17 to 18 and 5 to 6 is a single pixel.
  EXPECT_EQ(desc.Height, layout.output_rect({17, 5, 18, 6}).height);
  expect_gif_shows_the_run(out / "two.gif", recording, layout);
}

}  // namespace
}  // namespace relief::tool
