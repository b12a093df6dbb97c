// relief-tool record's outputs, decoded again (giflib, libpng, ffprobe) and
// compared with the frames of the headless run.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "intro/timeline.h"
#include "platform/posix/signals.h"
#include "platform/text/font8x8.h"
#include "platform/vga/dac_colour.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"
#include "tools/base/tool_errors.h"
#include "tools/record/frame_png.h"
#include "tools/record/gif_writer.h"
#include "tools/record/storyboard.h"
#include "tools/record/video_encoder.h"
#include "tools/record/webp_writer.h"

namespace relief::tool {
namespace {

const std::string kSampleDir = std::string(RELIEF_SOURCE_DIR) + "/assets";
// The length of one retrace in hundredths of a second, the unit of GIF delays. At 125875/1796
// retraces a second it is about 1.427. The 100.0 keeps the whole expression in floating point.
constexpr double kFrameCs = 100.0 * kFrameRateDenominator / kFrameRateNumerator;

// The intro is run on the first call and the result is kept for the rest of the process, so the
// tests share one recording. It is handed out as const; a test that needs other frames builds its
// own Recording.
const Recording& sample_recording() {
  static const Recording recording = record_intro(IntroRun{kSampleDir, "", std::nullopt});
  return recording;
}

// Twenty frames of the sample run: the sweep's first ten, then ten around the
// end of the fade-in, where neighbours repeat. Names, shapes, rates and
// contents show on them as on all 412, for a twentieth of the encoding.
const Recording& sample_excerpt() {
  static const Recording excerpt = [] {
    const Recording& whole = sample_recording();
    Recording part;
    part.speed_rating = whole.speed_rating;
    // Copies the shared pointers, not the pictures. Neighbours that share a frame in the whole run
    // therefore still share it in the excerpt, which the repeated-frame check in PngFrames relies
    // on.
    const auto take = [&](std::size_t first, std::size_t count) {
      const auto from = whole.frames.begin() + static_cast<std::ptrdiff_t>(first);
      part.frames.insert(part.frames.end(), from, from + static_cast<std::ptrdiff_t>(count));
    };
    take(0, 10);
    // Retraces count from 1 and indexes from 0. The fade-in ends at step 193, which is retrace
    // 286, so this takes indexes 281 to 290: retraces 282 to 286, up to the end of the fade-in,
    // and the five after it.
    take(fadeStepRetrace(kLastFadeInStep) - 5, 10);
    return part;
  }();
  return excerpt;
}

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  bool colour_mapped = false;
};

// Decodes a PNG to plain RGB with libpng's simplified interface. Errors are reported as non-fatal
// failures; if the file cannot be opened or its header read, the caller gets an empty 0 x 0 image,
// which then fails its size or content checks.
RgbImage read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return {};
  }
  // The format still describes the file at this point. The palette flag has to be read now, since
  // the next statement overwrites it with the format wanted for the output.
  RgbImage result{static_cast<int>(image.width), static_cast<int>(image.height), {},
                  (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0};
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE is worked out from the format field, so it must follow the switch to RGB. It
  // then gives three bytes a pixel, also for palette images.
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
  }
  return result;
}

// The empty braces stand for the end-of-stream iterator. A file that cannot be opened gives an
// empty vector, without an error.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the intro a second time on the test PC, with the same two logo files, and compares that
// trace with what the tool recorded. The pixels must match directly; the colours match after the
// traced DAC levels are widened to 8 bits.
TEST(Recording, HoldsExactlyTheFramesOfTheHeadlessRun) {
  test::TestPc pc;
  for (const char* name : {"logo.bin", "logo.pal"}) {
    std::ifstream in(kSampleDir + "/" + name, std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    pc.folder.write(name, bytes);
  }
  ASSERT_EQ(pc.run_intro(), 0);
  const Recording& recording = sample_recording();
  // The loop below walks both lists with one index, so their lengths must agree first.
  ASSERT_EQ(recording.frames.size(), pc.recorder.frames.size());
  ASSERT_EQ(recording.frames.size(), 412u);
  EXPECT_EQ(recording.speed_rating, 255);
  for (std::size_t i = 0; i < recording.frames.size(); ++i) {
    const DisplayFrame& frame = *recording.frames[i];
    const test::RecordedFrame& traced = pc.recorder.frames[i];
    ASSERT_TRUE(std::equal(frame.pixels.begin(), frame.pixels.end(), traced.screen.begin())) << "frame " << i + 1;
    for (std::size_t k = 0; k < kDacLevels; ++k) {
      ASSERT_EQ(frame.colours[k], dac_level_to_8bit(traced.dac[k])) << "frame " << i + 1;
    }
    // Equal contents must mean the same pointer. Other tests use pointer equality as a cheap sign
    // of a repeated frame, and they would miss repeats if equal neighbours were stored twice.
    if (i > 0 && *recording.frames[i] == *recording.frames[i - 1]) {
      EXPECT_EQ(recording.frames[i], recording.frames[i - 1]) << "identical neighbours share one frame";
    }
  }
}

// Two different failures must arrive as the same exception type: a folder that exists but holds no
// logo, and a folder that does not exist.
TEST(Recording, ErrorReportOfTheIntroIsAToolError) {
  test::TempDir folder;  // no logo.bin
  EXPECT_THROW(record_intro(IntroRun{folder.path().string(), "", std::nullopt}), ToolError);
  EXPECT_THROW(record_intro(IntroRun{(folder / "missing").string(), "", std::nullopt}), ToolError);
}

// Writes the excerpt as numbered files and decodes each one. Comparing entries[i] with the name
// made from i + 1 proves that the numbering starts at 1 and has no gaps, and it needs entries() to
// list the names in order.
TEST(PngFrames, EveryRetraceIsAFileHoldingItsFrame) {
  const Recording& recording = sample_excerpt();
  for (auto [scale, aspect] : {std::pair{1, true}, {2, false}}) {
    test::TempDir out;
    const FrameLayout layout(scale, aspect);
    write_png_frames(*FramePattern::parse((out / "%04d.png").string()), recording, layout);
    const auto entries = out.entries();
    ASSERT_EQ(entries.size(), recording.frames.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%04zu.png", i + 1);
      ASSERT_EQ(entries[i], name);
      const RgbImage image = read_png(out / name);
      ASSERT_EQ(image.width, layout.size().width);
      ASSERT_EQ(image.height, layout.size().height);
      EXPECT_TRUE(image.colour_mapped) << "palette images at every scale";
      ASSERT_EQ(image.rgb, layout.scale_rgb(*recording.frames[i])) << name;
      // Pointer equality is enough, because a recording shares one frame between identical
      // neighbours. The first file has nothing before it, hence the test on i.
      if (i > 0 && recording.frames[i] == recording.frames[i - 1]) {
        char before[32];
        std::snprintf(before, sizeof before, "%04zu.png", i);
        EXPECT_EQ(file_bytes(out / name), file_bytes(out / before)) << "a repeated frame is the same file again";
      }
    }
  }
}

TEST(PngFrames, ScreenshotIsTheFrameOfItsRetraceAsPngOrWebp) {
  test::TempDir out;
  const FrameLayout layout(1, true);
  // Index 199 is retrace 200.
  const DisplayFrame& frame = *sample_recording().frames[199];
  write_frame_picture(out / "shot.png", frame, layout, Overwrite::Refuse, PictureFormat::Png);
  EXPECT_EQ(read_png(out / "shot.png").rgb, layout.scale_rgb(frame));
  write_frame_picture(out / "shot.webp", frame, layout, Overwrite::Refuse, PictureFormat::Webp);
  const std::vector<std::uint8_t> webp = file_bytes(out / "shot.webp");
  int width = 0;
  int height = 0;
  // libwebp allocates this buffer, so it has to be given back with WebPFree. The pixels are copied
  // into a vector for the comparison before that happens.
  std::uint8_t* rgb = WebPDecodeRGB(webp.data(), webp.size(), &width, &height);
  // Fatal, because the next statement builds a vector straight from the pointer.
  ASSERT_NE(rgb, nullptr);
  // Lossy WebP would not give the same bytes back, so equality here also requires the picture to
  // be stored losslessly.
  EXPECT_EQ(std::vector<std::uint8_t>(rgb, rgb + std::size_t{3} * kScreenWidth * kFourByThreeHeight),
            layout.scale_rgb(frame));
  WebPFree(rgb);
  EXPECT_EQ(width, kScreenWidth);
  EXPECT_EQ(out.entries(), (std::vector<std::string>{"shot.png", "shot.webp"}));
}

// Owns the giflib handle. The deleter closes the file, which also frees the images, colour tables
// and extension blocks, so references to them are valid just as long as this object lives.
struct DecodedGif {
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> file{nullptr, [](GifFileType* gif) {
                                                              DGifCloseFile(gif, nullptr);
                                                            }};
};

// Decodes the whole file at once, so that the images can be looked at in any order. If it cannot
// be opened, the handle stays null after the reported failure; if decoding stops halfway, it is
// not null but may be incomplete. Callers therefore test both the handle and the image count.
DecodedGif read_gif(const std::filesystem::path& path) {
  int error = 0;
  DecodedGif gif;
  gif.file.reset(DGifOpenFileName(path.c_str(), &error));
  if (!gif.file || DGifSlurp(gif.file.get()) != GIF_OK) ADD_FAILURE() << "cannot decode " << path;
  return gif;
}

// The loop count of the NETSCAPE2.0 block (0: for ever); none without one.
std::optional<int> gif_loop_count(const SavedImage& first) {
  // giflib keeps the application header and its data as two blocks in a row, so they are examined
  // in pairs, and the bound leaves room for the second one. With fewer than two blocks the loop
  // does not run.
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = first.ExtensionBlocks[i];
    const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1) {
      // The count is stored low byte first: bytes 43 and 1 give 43 + 256 = 299.
      return data.Bytes[1] | data.Bytes[2] << 8;
    }
  }
  return std::nullopt;
}

// How the GIF's images are stored, for the tests that look at their tables.
struct GifStorage {
  // An image adds to one of the first two counters, depending on whether it brings its own colour
  // table. The transparent counter is independent of that and can go up for either kind.
  int own_tables = 0;
  int global_tables = 0;
  int transparent = 0;
};

// The entries of `map` that the image's pixels use, transparency aside.
int entries_used(const SavedImage& image, int transparent) {
  // A pixel index is one byte, so 256 flags cover every value it can take. When the image has no
  // transparent colour, the value passed in is -1, which equals no byte, and every pixel counts.
  std::vector<bool> used(256);
  const auto pixels = static_cast<std::size_t>(image.ImageDesc.Width) * static_cast<std::size_t>(image.ImageDesc.Height);
  for (std::size_t p = 0; p < pixels; ++p) {
    if (image.RasterBits[p] != transparent) used[image.RasterBits[p]] = true;
  }
  return static_cast<int>(std::count(used.begin(), used.end(), true));
}

// Plays the GIF as a viewer would: it paints the images one over the other on a canvas and, for
// the time each one stays up, compares the canvas with the retraces shown then. It returns the
// table counts for further checks. After a failure that would make the rest meaningless it returns
// early, with the counts so far.
GifStorage expect_gif_shows_the_run(const std::filesystem::path& path, const Recording& recording,
                                    const FrameLayout& layout) {
  GifStorage storage;
  const DecodedGif gif = read_gif(path);
  EXPECT_TRUE(gif.file);
  if (!gif.file) return storage;
  GifFileType& file = *gif.file;
  EXPECT_EQ(file.SWidth, layout.size().width);
  EXPECT_EQ(file.SHeight, layout.size().height);
  EXPECT_GT(file.ImageCount, 0);
  if (file.ImageCount == 0) return storage;
  EXPECT_EQ(gif_loop_count(file.SavedImages[0]), 0) << "loops for ever";
  // Starts as zeros, but none of them can show in a correct file: the first image has to cover the
  // whole canvas and have no transparent pixels.
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(file.SWidth) * static_cast<std::size_t>(file.SHeight) * 3);
  std::int64_t start_cs = 0;
  std::size_t next_retrace = 0;
  for (int k = 0; k < file.ImageCount; ++k) {
    const SavedImage& image = file.SavedImages[k];
    const GifImageDesc& desc = image.ImageDesc;
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(&file, k, &control), GIF_OK);
    // An image's own table takes precedence over the global one. A GIF may have neither, which is
    // why the pointer is tested before use.
    const ColorMapObject* table = desc.ColorMap != nullptr ? desc.ColorMap : file.SColorMap;
    EXPECT_NE(table, nullptr) << "image " << k;
    if (table == nullptr) return storage;
    ++(desc.ColorMap != nullptr ? storage.own_tables : storage.global_tables);
    if (control.TransparentColor != NO_TRANSPARENT_COLOR) ++storage.transparent;
    if (desc.ColorMap != nullptr) {
      // Trimmed: no bigger than the power of two that holds the colours used (and transparency).
      const int needed = entries_used(image, control.TransparentColor) +
                         (control.TransparentColor != NO_TRANSPARENT_COLOR ? 1 : 0);
      // With five colours used plus transparency, 6 are needed: a table of 8 passes, being below
      // 12, and one of 16 fails. The lower limit of 2 is the smallest table a GIF can have, so an
      // image of one colour may still have two entries.
      EXPECT_LT(desc.ColorMap->ColorCount, 2 * std::max(2, needed)) << "image " << k;
    }
    if (k == 0) {
      EXPECT_TRUE(desc.Left == 0 && desc.Top == 0 && desc.Width == file.SWidth && desc.Height == file.SHeight);
      EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR) << "nothing shows through the first image";
    }
    EXPECT_LE(desc.Left + desc.Width, file.SWidth);
    EXPECT_LE(desc.Top + desc.Height, file.SHeight);
    // The two checks above are non-fatal and would let the test go on, so this return is what
    // keeps the loop below from writing past the end of the canvas.
    if (desc.Left + desc.Width > file.SWidth || desc.Top + desc.Height > file.SHeight) return storage;
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int index = image.RasterBits[y * desc.Width + x];
        // A transparent pixel leaves what earlier images painted, which is how an image can omit
        // what did not change.
        if (index == control.TransparentColor) continue;
        EXPECT_LT(index, table->ColorCount);
        const GifColorType colour = table->Colors[index];
        // Image coordinates are relative to the image's own corner, so its offset is added before
        // the position in the canvas is worked out.
        std::uint8_t* pixel =
            &canvas[3 * (static_cast<std::size_t>(desc.Top + y) * static_cast<std::size_t>(file.SWidth) +
                         static_cast<std::size_t>(desc.Left + x))];
        pixel[0] = colour.Red;
        pixel[1] = colour.Green;
        pixel[2] = colour.Blue;
      }
    }
    // With any other disposal a viewer could clear or restore the area before the next image, and
    // the canvas built up here would no longer be what it shows.
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    EXPECT_GE(control.DelayTime, 2) << "browsers stretch shorter delays";
    // Delays are added up as whole numbers, so no rounding error gathers over a long file.
    const std::int64_t end_cs = start_cs + control.DelayTime;
    // Every retrace whose middle falls in this frame's time shows its own picture or a neighbour's.
    for (; next_retrace < recording.frames.size() &&
           (static_cast<double>(next_retrace) + 0.5) * kFrameCs < static_cast<double>(end_cs);
         ++next_retrace) {
      bool near = false;
      // Delays are whole hundredths and at least 2, while a retrace lasts about 1.43, so not every
      // retrace can have an image of its own; one step either way is allowed. The test for 0 keeps
      // the unsigned subtraction from wrapping round.
      for (std::size_t j = next_retrace == 0 ? 0 : next_retrace - 1;
           j <= next_retrace + 1 && j < recording.frames.size() && !near; ++j) {
        near = canvas == layout.scale_rgb(*recording.frames[j]);
      }
      EXPECT_TRUE(near) << "GIF frame " << k << " at retrace " << next_retrace + 1;
      if (!near) return storage;
    }
    start_cs = end_cs;
  }
  // Catches a GIF that ends too soon, whose last retraces were not compared with anything.
  EXPECT_EQ(next_retrace, recording.frames.size());
  EXPECT_LE(std::abs(static_cast<double>(start_cs) - static_cast<double>(recording.frames.size()) * kFrameCs), 1.0)
      << "the GIF lasts as long as the run";
  return storage;
}

TEST(Gif, DecodesToTheRunFrameByFrameAndLastsAsLong) {
  for (auto [scale, aspect] : {std::pair{1, true}, {2, false}}) {
    test::TempDir out;
    const FrameLayout layout(scale, aspect);
    write_gif(out / "intro.gif", sample_recording(), layout);
    EXPECT_EQ(out.entries(), std::vector<std::string>{"intro.gif"});
    // The helper checks pictures and times; what it returns shows how the colour tables were used
    // on the way.
    const GifStorage storage = expect_gif_shows_the_run(out / "intro.gif", sample_recording(), layout);
    // The sweep keeps the palette and shares the global table; the fades change it every step.
    EXPECT_GT(storage.global_tables, 40);
    EXPECT_GT(storage.own_tables, 50);
    EXPECT_GT(storage.transparent, 0);
  }
}

TEST(Gif, UnchangedPixelsAreLeftOutOfAFrame) {
  // A hold, then one pixel changes: the second image covers just that pixel.
  // Then two far corners change: the third covers the screen between them,
  // where every unchanged pixel is transparent.
  Recording recording;
  auto first = std::make_shared<DisplayFrame>();
  // Entry k gets the bytes 3k, 3k + 1 and 3k + 2, cut to 8 bits. The first of them differs for all
  // 256 entries, so changing a pixel's index is sure to change its colour.
  for (std::size_t i = 0; i < kPaletteBytes; ++i) first->colours[i] = static_cast<std::uint8_t>(i);
  // Gives indexes from 0 to 250, so the palette has entries that no pixel uses. The three pixels
  // changed below held 24, 239 and 247, so the new values 9, 3 and 4 are real changes.
  for (std::size_t p = 0; p < kScreenBytes; ++p) first->pixels[p] = static_cast<std::uint8_t>(p * 7 % 251);
  auto second = std::make_shared<DisplayFrame>(*first);
  second->pixels[5 * 320 + 17] = 9;
  auto third = std::make_shared<DisplayFrame>(*second);
  third->pixels[1 * 320 + 1] = 3;
  third->pixels[190 * 320 + 300] = 4;
  // Five retraces of each picture last about 7 cs, well above the shortest delay of 2, so each
  // picture can have its own image.
  for (int i = 0; i < 15; ++i) recording.frames.push_back(i < 5 ? first : i < 10 ? second : third);
  test::TempDir out;
  const FrameLayout layout(2, true);
  write_gif(out / "three.gif", recording, layout);
  const DecodedGif gif = read_gif(out / "three.gif");
  ASSERT_TRUE(gif.file);
  ASSERT_EQ(gif.file->ImageCount, 3);
  const GifImageDesc& desc = gif.file->SavedImages[1].ImageDesc;
  // Column 17 at scale 2 starts at 34 and is two columns wide.
  EXPECT_EQ(desc.Left, 34);
  EXPECT_EQ(desc.Width, 2);
  // With the aspect kept, 200 source rows become 480, or 2.4 each, so the number of output rows
  // for one source row varies. The test asks the layout instead of assuming a fixed height.
  EXPECT_EQ(layout.source_row(desc.Top), 5);
  EXPECT_EQ(layout.source_row(desc.Top + desc.Height - 1), 5);
  EXPECT_EQ(desc.Height, layout.output_rect({17, 5, 18, 6}).height);
  const GifImageDesc& corners = gif.file->SavedImages[2].ImageDesc;
  // The box reaches from source column 1 to 300 inclusive, so at scale 2 from 2 up to 602, which
  // is 600 wide.
  EXPECT_EQ(corners.Left, 2);
  EXPECT_EQ(corners.Width, 600);
  GraphicsControlBlock control{};
  ASSERT_EQ(DGifSavedExtensionToGCB(gif.file.get(), 2, &control), GIF_OK);
  EXPECT_NE(control.TransparentColor, NO_TRANSPARENT_COLOR);
  const GifStorage storage = expect_gif_shows_the_run(out / "three.gif", recording, layout);
  // Just the third image needs transparency. The first covers everything, and the second holds
  // nothing but the pixel that changed.
  EXPECT_EQ(storage.transparent, 1);
}

// ffprobe's "key=value" lines for the first video stream.
std::map<std::string, std::string> probe_video(const std::filesystem::path& path) {
  // env finds ffprobe on PATH. -count_frames makes it decode the stream, so nb_read_frames is a
  // true count and not a number taken from the header.
  const test::ChildResult probe = test::run_child(
      {"/usr/bin/env", "ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
       "stream=codec_name,width,height,r_frame_rate,nb_read_frames,sample_aspect_ratio,display_aspect_ratio,pix_fmt:"
       "format=duration",
       "-of", "default=noprint_wrappers=1", path.string()},
      path.parent_path());
  std::map<std::string, std::string> fields;
  std::istringstream lines(probe.out);
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first equals sign and skips lines without one. A field that ffprobe did not
    // report is absent from the map; reading it with [] gives an empty string, which fails the
    // comparison.
    const auto equals = line.find('=');
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

bool have_ffmpeg() {
  // env itself exits non-zero when it cannot find the program, so a missing tool and a broken one
  // are treated alike. Both are needed, since the tests decode as well as probe.
  return test::run_child({"/usr/bin/env", "ffprobe", "-version"}, ".").exit_code == 0 &&
         test::run_child({"/usr/bin/env", "ffmpeg", "-version"}, ".").exit_code == 0;
}


// A video's scale, shape and rate, the rest as the tool's defaults.
VideoShape shaped(int scale, bool keep_aspect, std::optional<int> fps) {
  VideoShape shape;
  shape.scale = scale;
  shape.keep_aspect = keep_aspect;
  // An empty value means one video frame for each retrace, at the run's own rate.
  shape.fps = fps;
  return shape;
}

TEST(Video, HoldsEveryFrameAtItsRateInSquarePixels) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  const Recording& recording = sample_excerpt();
  struct Case {
    const char* name;
    VideoFormat format;
    const char* codec;
    VideoShape shape;
    const char* width;
    const char* height;
    const char* rate;
  };
  // Twenty retraces last about 0.285 s.
  const double seconds = static_cast<double>(recording.frames.size()) * kFrameRateDenominator / kFrameRateNumerator;
  for (const Case& c : {Case{"intro.mp4", VideoFormat::Mp4, "h264", shaped(2, true, std::nullopt), "640", "480",
                             "125875/1796"},
                        Case{"intro-60.mp4", VideoFormat::Mp4, "h264", shaped(4, true, 60), "1280", "960", "60/1"},
                        Case{"intro.mkv", VideoFormat::Matroska, "h264", shaped(2, false, std::nullopt), "640", "400",
                             nullptr},
                        Case{"intro.webm", VideoFormat::WebM, "vp9", shaped(2, true, 30), "640", "480", nullptr}}) {
    test::TempDir out;
    const RecordingSummary written = write_video(out / c.name, c.format, recording, c.shape);
    EXPECT_EQ(out.entries(), std::vector<std::string>{c.name});
    // The summary the writer returns is checked against the file itself, here for the size and
    // below for the number of frames.
    EXPECT_EQ(written.bytes, std::filesystem::file_size(out / c.name));
    auto fields = probe_video(out / c.name);
    EXPECT_EQ(fields["codec_name"], c.codec);
    EXPECT_EQ(fields["width"], c.width) << c.name;
    EXPECT_EQ(fields["height"], c.height) << c.name;
    EXPECT_EQ(fields["pix_fmt"], "yuv420p");
    EXPECT_EQ(fields["sample_aspect_ratio"], "1:1") << c.name;
    EXPECT_EQ(fields["nb_read_frames"], std::to_string(video_frame_count(recording.frames.size(), c.shape.fps)))
        << c.name;
    EXPECT_EQ(written.frames, video_frame_count(recording.frames.size(), c.shape.fps));
    // MP4 keeps the exact rate; Matroska and WebM count time in milliseconds.
    if (c.rate != nullptr) {
      EXPECT_EQ(fields["r_frame_rate"], c.rate) << c.name;
    }
    // At a rate of its own the video lasts whole frames: up to one more than the run.
    const double frame_seconds = c.shape.fps ? 1.0 / *c.shape.fps : 0.0;
    // The extra 1.5 ms allows for containers that round times to milliseconds. At 30 frames a
    // second, 0.285 s is 8.6 frames; nine are written and last 0.3 s, which is within one frame of
    // the run.
    EXPECT_GE(std::stod(fields["duration"]), seconds - 0.0015) << c.name;
    EXPECT_LE(std::stod(fields["duration"]), seconds + frame_seconds + 0.0015) << c.name;
  }
}

TEST(Video, ASizedVideoHoldsThePictureCentredInSquarePixels) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  test::TempDir out;
  // These ten retraces lead up to the end of the fade-in at 286, so the picture is lit and can be
  // told from the bars.
  const test::ChildResult run = test::run_tool(
      {"record", "--dir", kSampleDir, "--out", "sized.mp4", "--size", "1920x1080", "--from", "277", "--to", "286"},
      out.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto fields = probe_video(out / "sized.mp4");
  EXPECT_EQ(fields["width"], "1920");
  EXPECT_EQ(fields["height"], "1080");
  EXPECT_EQ(fields["sample_aspect_ratio"], "1:1");
  EXPECT_EQ(fields["nb_read_frames"], "10") << "retraces 277 to 286";
  // The first frame's middle row: black bars of 240 columns, the picture's dark blue between.
  const test::ChildResult decoded =
      test::run_child({"/usr/bin/env", "ffmpeg", "-v", "error", "-i", "sized.mp4", "-frames:v", "1",
                       "-vf", "crop=1920:2:0:540", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                      out.path());
  ASSERT_EQ(decoded.out.size(), 1920u * 2 * 3) << decoded.err;
  // The third byte of a pixel in the first row. The cast matters because char may be signed, and a
  // bright value would then come out negative.
  const auto blue = [&](int x) { return static_cast<std::uint8_t>(decoded.out[static_cast<std::size_t>(3 * x + 2)]); };
  // The picture fills columns 240 to 1679. The samples keep at least four columns away from both
  // edges, because lossy coding smears them; the limits of 12 and 30 leave room for coding noise
  // as well.
  for (const int x : {0, 100, 236, 1684, 1919}) EXPECT_LT(blue(x), 12) << "black at column " << x;
  for (const int x : {244, 960, 1676}) EXPECT_GT(blue(x), 30) << "the picture at column " << x;
}

TEST(Video, TheCodecAndQualityAreTheOnesAskedFor) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string encoders =
      test::run_child({"/usr/bin/env", "ffmpeg", "-hide_banner", "-encoders"}, ".").out;
  struct Case {
    const char* codec;
    const char* encoder;  // as ffmpeg names it
    const char* name;
    const char* probed;   // as ffprobe names the stream's codec
  };
  const Case cases[] = {{"h265", "libx265", "clip.mp4", "hevc"},
                        {"vp9", "libvpx-vp9", "clip.mkv", "vp9"},
                        {"av1", "libaom-av1", "clip.webm", "av1"}};
  for (const Case& c : cases) {
    // An ffmpeg build may lack any of these encoders, so the case is passed over and the others
    // still run.
    if (encoders.find(c.encoder) == std::string::npos) continue;  // "where ffmpeg has them"
    test::TempDir out;
    const std::vector<std::string> asked = {"record", "--dir", kSampleDir, "--out", c.name, "--to", "40",
                                            "--codec", c.codec};
    std::vector<std::string> finer = asked;
    // Both runs write the same file name, so the second has to be allowed to replace the first.
    finer.insert(finer.end(), {"--crf", "10", "--force"});
    const test::ChildResult run = test::run_tool(asked, out.path());
    ASSERT_EQ(run.exit_code, 0) << c.codec << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.codec;
    auto fields = probe_video(out / c.name);
    EXPECT_EQ(fields["codec_name"], c.probed);
    EXPECT_EQ(fields["nb_read_frames"], "40");
    // Must be read before the second run, which overwrites the file.
    const std::uintmax_t default_size = std::filesystem::file_size(out / c.name);
    ASSERT_EQ(test::run_tool(finer, out.path()).exit_code, 0) << c.codec;
    EXPECT_GT(std::filesystem::file_size(out / c.name), default_size) << c.codec << ": a lower --crf is finer";
  }
}

TEST(VideoRate, EachFrameShowsTheRetraceOnScreenAtItsMoment) {
  // 70.086 retraces a second into 60 frames: frame n starts at n / 60 s, in retrace n x 70.086 / 60.
  EXPECT_EQ(video_frame_count(412, std::nullopt), 412u);
  EXPECT_EQ(video_frame_count(412, 60), 353u);  // 412 retraces last 5.8785 s: 352.7 frames
  EXPECT_EQ(video_frame_count(412, 30), 177u);
  // Frame 5 starts at 5.84 retraces and so shows retrace 5; frame 6 starts at 7.01 and shows
  // retrace 7. Frame 352 is the last of 353 and starts at 411.2, so it shows 411, the last index
  // there is.
  for (std::size_t n : {0u, 1u, 5u, 6u, 7u, 352u}) {
    const double start = static_cast<double>(n) / 60.0;
    const double retrace_seconds = static_cast<double>(kFrameRateDenominator) / kFrameRateNumerator;
    EXPECT_EQ(retrace_at_video_frame(n, 60), static_cast<std::size_t>(start / retrace_seconds)) << n;
  }
  EXPECT_EQ(retrace_at_video_frame(6, 60), 7u) << "retrace 7 (from 0) is never shown";
  // Without a rate of its own, video frame and retrace have the same index.
  EXPECT_EQ(retrace_at_video_frame(7, std::nullopt), 7u);
}

TEST(Video, FramesDecodeCloseToTheRunInOrder) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  const Recording& recording = sample_excerpt();
  // The three shapes cover the run's own rate, a lower rate that has to leave retraces out, and a
  // picture whose rows are stretched.
  for (const VideoShape& shape : {shaped(2, false, std::nullopt), shaped(2, false, 50),
                                  shaped(2, true, std::nullopt)}) {
    test::TempDir out;
    write_video(out / "intro.mp4", VideoFormat::Mp4, recording, shape);
    // Back to RGB with exact rounding (the fast path of the conversion is two
    // levels dark), each chroma sample for its whole 2 x 2 block.
    const FrameLayout layout(shape.scale, shape.keep_aspect);
    // Passthrough keeps ffmpeg from repeating or dropping frames to even out the rate, so frame n
    // of the raw output is frame n of the file.
    const test::ChildResult decoded = test::run_child(
        {"/usr/bin/env", "ffmpeg", "-v", "error", "-i", (out / "intro.mp4").string(), "-vf",
         "scale=flags=neighbor+accurate_rnd+full_chroma_int", "-fps_mode", "passthrough", "-f", "rawvideo",
         "-pix_fmt", "rgb24", "-"},
        out.path());
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
    const std::size_t frame_bytes =
        static_cast<std::size_t>(layout.size().width) * static_cast<std::size_t>(layout.size().height) * 3;
    const std::size_t count = video_frame_count(recording.frames.size(), shape.fps);
    // Fatal, because the loop below indexes the output by frame and byte without further checks.
    ASSERT_EQ(decoded.out.size(), frame_bytes * count);
    for (std::size_t n = 0; n < count; ++n) {
      const auto expected = layout.scale_rgb(*recording.frames[retrace_at_video_frame(n, shape.fps)]);
      // The codec is lossy, so the frames are judged by their mean difference for each colour
      // byte. Below 2 of 255 leaves room for coding noise, but not for a clearly different
      // picture.
      double error = 0;
      for (std::size_t b = 0; b < frame_bytes; ++b) {
        // The byte goes through an unsigned type first; a negative char would make the difference
        // far too large.
        error += std::abs(static_cast<int>(static_cast<std::uint8_t>(decoded.out[n * frame_bytes + b])) -
                          static_cast<int>(expected[b]));
      }
      EXPECT_LT(error / static_cast<double>(frame_bytes), 2.0) << "frame " << n + 1 << " aspect " << shape.keep_aspect;
    }
  }
}

struct DecodedWebp {
  int width = 0;
  int height = 0;
  std::uint32_t loop_count = 1;
  // A frame stays up until its end time, and the next one starts there, so the end times alone
  // give the whole timing.
  std::vector<std::pair<int, std::vector<std::uint8_t>>> frames;  // end time in ms, RGB
};

// libwebp's own decoder, compositing every frame onto the canvas.
DecodedWebp read_webp(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = file_bytes(path);
  // This merely points at the bytes, so the vector has to outlive the decoder.
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  DecodedWebp result;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) {
    ADD_FAILURE() << "cannot decode " << path;
    return result;
  }
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  result.width = static_cast<int>(info.canvas_width);
  result.height = static_cast<int>(info.canvas_height);
  result.loop_count = info.loop_count;
  while (WebPAnimDecoderHasMoreFrames(decoder) != 0) {
    // The decoder owns this buffer and uses it again for the next frame, which is why the pixels
    // are copied out in each round.
    std::uint8_t* rgba = nullptr;
    int end_ms = 0;
    if (WebPAnimDecoderGetNext(decoder, &rgba, &end_ms) == 0) {
      ADD_FAILURE() << "bad frame in " << path;
      break;
    }
    std::vector<std::uint8_t> rgb;
    const std::size_t pixels = std::size_t{info.canvas_width} * info.canvas_height;
    for (std::size_t p = 0; p < pixels; ++p) {
      // Alpha is checked here and then dropped, so that the result can be compared directly with
      // the layout's RGB.
      EXPECT_EQ(rgba[4 * p + 3], 255) << "every pixel opaque";
      rgb.insert(rgb.end(), rgba + 4 * p, rgba + 4 * p + 3);
    }
    result.frames.emplace_back(end_ms, std::move(rgb));
  }
  WebPAnimDecoderDelete(decoder);
  return result;
}

TEST(Webp, ShowsEveryRetraceExactlyAtItsTimeAndLoops) {
  // The whole run is decoded at the smallest scale; the larger scale uses the excerpt, which keeps
  // down the number of big frames to compare.
  for (auto [scale, aspect, whole] : {std::tuple{1, true, true}, {3, false, false}}) {
    const Recording& recording = whole ? sample_recording() : sample_excerpt();
    test::TempDir out;
    const FrameLayout layout(scale, aspect);
    const RecordingSummary written = write_webp(out / "intro.webp", recording, layout);
    EXPECT_EQ(out.entries(), std::vector<std::string>{"intro.webp"});
    EXPECT_EQ(written.bytes, std::filesystem::file_size(out / "intro.webp"));
    const DecodedWebp webp = read_webp(out / "intro.webp");
    EXPECT_EQ(webp.width, layout.size().width);
    EXPECT_EQ(webp.height, layout.size().height);
    EXPECT_EQ(webp.loop_count, 0u) << "loops forever";
    ASSERT_EQ(webp.frames.size(), written.frames);
    // Retrace i's middle lies within its own rounded milliseconds, so it shows its own frame exactly.
    std::size_t k = 0;
    for (std::size_t i = 0; i < recording.frames.size(); ++i) {
      // In milliseconds: retrace 0 has its middle at 7.1 and ends at 14, retrace 1 has its middle
      // at 21.4 and ends at 29. Because the middles increase, k moves on from where it was and
      // does not start over.
      const double middle_ms = (static_cast<double>(i) + 0.5) * kFrameCs * 10;
      while (k < webp.frames.size() && webp.frames[k].first <= middle_ms) ++k;
      ASSERT_LT(k, webp.frames.size()) << "retrace " << i + 1;
      ASSERT_EQ(webp.frames[k].second, layout.scale_rgb(*recording.frames[i])) << "retrace " << i + 1;
    }
    const double run_ms = static_cast<double>(recording.frames.size()) * kFrameCs * 10;
    // 412 retraces last 5878.46 ms, which is 5878 after rounding. Rounding each boundary from the
    // start of the run keeps the error within half a millisecond, however many frames there are.
    EXPECT_EQ(webp.frames.back().first, frame_start_ms(recording.frames.size()));
    EXPECT_LE(std::abs(webp.frames.back().first - run_ms), 0.5) << "the WebP lasts as long as the run";
    // Starts at 1 because the first frame is written whatever follows it. A later one counts just
    // when it looks different from its neighbour.
    std::size_t changes = 1;
    for (std::size_t i = 1; i < recording.frames.size(); ++i) {
      if (!looks_the_same(*recording.frames[i], *recording.frames[i - 1])) ++changes;
    }
    EXPECT_EQ(written.frames, changes) << "a frame that looks like the one before lets it stay";
  }
}

TEST(Animations, PlayAsManyTimesAsAsked) {
  // A viewer plays a GIF once more than its count; once without the block.
  const std::pair<int, std::optional<int>> gif_cases[] = {{0, 0}, {1, std::nullopt}, {2, 1}, {300, 299}};
  for (const auto& [plays, count] : gif_cases) {
    test::TempDir out;
    write_gif(out / "intro.gif", sample_excerpt(), FrameLayout(1, true), Overwrite::Refuse, plays);
    const DecodedGif gif = read_gif(out / "intro.gif");
    ASSERT_GT(gif.file->ImageCount, 0);
    EXPECT_EQ(gif_loop_count(gif.file->SavedImages[0]), count) << plays;
  }
  for (const int plays : {0, 1, 3}) {
    test::TempDir out;
    write_webp(out / "intro.webp", sample_excerpt(), FrameLayout(1, true), Overwrite::Refuse, plays);
    // WebP stores the number of plays itself, so nothing is subtracted here.
    EXPECT_EQ(read_webp(out / "intro.webp").loop_count, static_cast<std::uint32_t>(plays));
  }
}

TEST(Storyboard, ShowsEachMomentsFrameAboveItsLabel) {
  const Recording& recording = sample_recording();
  for (bool aspect : {true, false}) {
    const FrameLayout layout(1, aspect);
    const std::vector<std::uint8_t> sheet = compose_storyboard(recording, layout);
    const ImageSize size = storyboard_size(layout);
    ASSERT_EQ(sheet.size(), static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3);
    // Gives the address of a pixel's first byte in the sheet; the size check above is what makes
    // positions within the sheet valid.
    const auto pixel = [&](int x, int y) {
      return &sheet[3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) +
                         static_cast<std::size_t>(x))];
    };
    const auto& moments = storyboard_moments();
    for (std::size_t m = 0; m < moments.size(); ++m) {
      const CellOrigin cell = storyboard_cell(m, layout);
      // Moments number their retraces from 1, while the recording's frames are indexed from 0.
      const auto picture = layout.scale_rgb(*recording.frames[moments[m].retrace - 1]);
      for (int y = 0; y < layout.size().height; ++y) {
        // Compared row by row, because a row of the sheet also runs through the neighbouring cells
        // and is longer than a row of the picture.
        ASSERT_EQ(std::memcmp(pixel(cell.left, cell.top + y),
                              &picture[static_cast<std::size_t>(y * layout.size().width) * 3],
                              static_cast<std::size_t>(layout.size().width) * 3),
                  0)
            << moments[m].label() << " row " << y;
      }
      // The label strip holds exactly the label's glyphs, light on the background.
      const std::string label = moments[m].label();
      const int text_width = kGlyphWidth * static_cast<int>(label.size());
      // The label is drawn a second time on its own small canvas, where 1 marks a lit pixel and 0
      // the rest. That serves as the stencil for the sheet.
      std::vector<std::uint8_t> glyphs(static_cast<std::size_t>(text_width * kGlyphHeight));
      draw_text(glyphs, text_width, kGlyphHeight, 0, 0, label, 1);
      // The glyphs stand in the middle of the label strip, with the spare height split above and
      // below.
      const int label_top = cell.top + layout.size().height + (kStoryboardLabelHeight - kGlyphHeight) / 2;
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < text_width; ++x) {
          const bool lit = glyphs[static_cast<std::size_t>(y * text_width + x)] == 1;
          ASSERT_EQ(pixel(cell.left + x, label_top + y)[0], lit ? 224 : 32) << label << " " << x << "," << y;
        }
      }
    }
  }
  // Sweep frames have the number of their retrace. Fade steps come after the 93 sweep frames, so
  // step 32 is retrace 125 and step 319 is 93 + 319 = 412, the last.
  const std::pair<const char*, std::size_t> kExpected[] = {
      {"sweep frame 1", 1},   {"sweep frame 13", 13}, {"sweep frame 26", 26}, {"sweep frame 43", 43},
      {"sweep frame 60", 60}, {"sweep frame 72", 72}, {"sweep frame 93", 93}, {"fade step 32", 125},
      {"fade step 63", 156},  {"fade step 193", 286}, {"fade step 225", 318}, {"fade step 256", 349},
      {"fade step 288", 381}, {"fade step 319", 412},
  };
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    EXPECT_EQ(storyboard_moments()[i].label(), kExpected[i].first);
    EXPECT_EQ(storyboard_moments()[i].retrace, kExpected[i].second) << kExpected[i].first;
  }
}

TEST(Storyboard, RefusesARunOnAnotherRoad) {
  // The moments are fixed retrace numbers, so they fit just the run they were chosen for. A run
  // made with the value 20 must be refused, not given labels that do not match its pictures.
  const Recording unpaced = record_intro(IntroRun{kSampleDir, "", 20});
  EXPECT_THROW(compose_storyboard(unpaced, FrameLayout(1, true)), ToolError);
}

TEST(PngFrames, AFailureRemovesTheFramesWrittenSoFar) {
  test::TempDir out;
  // A folder already holds the fifth name, so no file can be put there. After the failure the
  // earlier frames must be gone, while the folder stays, since the writer did not make it.
  std::filesystem::create_directory(out / "0005.png");  // frame 5 cannot take its name
  EXPECT_THROW(write_png_frames(*FramePattern::parse((out / "%04d.png").string()), sample_recording(),
                                FrameLayout(1, true)),
               ToolError);
  EXPECT_EQ(out.entries(), std::vector<std::string>{"0005.png"});
}

TEST(Preview, IsTheLastFadeInStepAsTheIntroMakesIt) {
  test::TempDir out;
  const test::ChildResult sample =
      test::run_child({RELIEF_TOOL_PATH, "preview", "--dir", kSampleDir, "--out", (out / "sample.png").string()},
                      out.path());
  ASSERT_EQ(sample.exit_code, 0) << sample.err;
  // The preview is compared with the frame of the recorded run at that step, so the two ways to
  // the picture have to agree.
  const DisplayFrame& last_fade_in_step = *sample_recording().frames[fadeStepRetrace(kLastFadeInStep) - 1];
  EXPECT_EQ(read_png(out / "sample.png").rgb, FrameLayout(1, true).scale_rgb(last_fade_in_step));

  // Levels above 63 never settle: the register keeps the low 6 bits, so the
  // fade climbs past 63 back to 0 again; at step 193 it stands at 1.
  test::TempDir logo;
  std::ifstream picture(kSampleDir + "/logo.bin", std::ios::binary);
  logo.write("logo.bin", std::vector<std::uint8_t>(std::istreambuf_iterator<char>(picture), {}));
  // 768 bytes are 256 colours of three levels, and every level is 100. At step 193 the low 6 bits
  // are 193 - 3 x 64 = 1.
  logo.write("logo.pal", std::vector<std::uint8_t>(768, 100));
  const test::ChildResult odd = test::run_child(
      {RELIEF_TOOL_PATH, "preview", "--dir", logo.path().string(), "--no-aspect", "--out", (out / "odd.png").string()},
      out.path());
  ASSERT_EQ(odd.exit_code, 0) << odd.err;
  const RgbImage image = read_png(out / "odd.png");
  // Without the aspect correction the picture has one pixel for each screen byte. The check also
  // keeps all_of from passing on an empty image.
  ASSERT_EQ(image.rgb.size(), kScreenBytes * 3);
  // All palette entries are equal, so every byte must have this one value, whatever the logo
  // shows.
  EXPECT_TRUE(
      std::all_of(image.rgb.begin(), image.rgb.end(), [](std::uint8_t c) { return c == dac_level_to_8bit(1); }));
}

TEST(StopSignals, ASignalDuringWritingBecomesAnErrorInsteadOfAKill) {
  // Has to exist before the signal is raised, because the default action of SIGTERM would end the
  // test program.
  StopSignals stop;
  EXPECT_NO_THROW(throw_if_stopped(stop));
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_THROW(throw_if_stopped(stop), ToolError);
  EXPECT_THROW(throw_if_stopped(stop), ToolError) << "a stop stays asked for";
}

TEST(StopSignals, OnlyTheOutermostTakesWhatIsLeftPending) {
  StopSignals outer;
  {
    // The signal arrives while both scopes are alive. The inner one ends before the check, so the
    // request must outlast it, and its end must not let the signal kill the process.
    StopSignals inner;
    ASSERT_EQ(raise(SIGINT), 0);
  }
  EXPECT_TRUE(outer.requested()) << "the inner scope left the signal for the outer one";
}

}  // namespace
}  // namespace relief::tool
