// Frames to PNG: palette images at every scale, since a frame is one. Every
// row gets the "sub" filter, which turns the columns that scaling repeats
// into zeros (zlib finds the repeated rows a row back): a fifth smaller than
// no filter, at a fraction of the time of trying every filter on every row.
#include "tools/record/frame_png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/file_descriptor.h"
#include "tools/base/tool_errors.h"
#include "tools/cli/output_target.h"
#include "tools/output/frame_sequence.h"
#include "tools/record/parallel_work.h"
#include "tools/record/webp_writer.h"

namespace relief::tool {

namespace {

// Encodes frames in memory first and only then writes them out, so a failed encoding writes no
// picture. libpng reaches this struct through its callbacks: append collects the output in it, and
// fail leaves the message in it before jumping back into encode_rows. write_frame_picture takes
// one frame as PNG or WebP to write_output. write_png_frames encodes the distinct frames of a
// recording in parallel, stages one file per retrace in order, and commits the set at the end.
struct PngBytes {
  std::vector<std::uint8_t> bytes;
  std::string error;
};

void append(png_structp png, png_bytep data, png_size_t length) {
  auto& out = *static_cast<PngBytes*>(png_get_io_ptr(png));
  out.bytes.insert(out.bytes.end(), data, data + length);
}

void flush_nothing(png_structp) {}

// libpng requires that an error handler never returns; the jump lands at the setjmp in
// encode_rows.
[[noreturn]] void fail(png_structp png, png_const_charp message) {
  static_cast<PngBytes*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

// libpng's errors come back by longjmp, so this function holds no objects with destructors of their own.
bool encode_rows(PngBytes& out, ImageSize size, const std::vector<png_bytep>& rows, const png_color* palette) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, fail, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A failed info struct and a later libpng error share this cleanup. Neither png nor info is
  // assigned after setjmp, so both still hold defined values when the jump arrives.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, append, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size.width), static_cast<png_uint_32>(size.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, static_cast<int>(kDacEntries));
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_rows(png, info, const_cast<png_bytepp>(rows.data()));
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<std::uint8_t> encode_frame_png(const DisplayFrame& frame, const FrameLayout& layout) {
  std::vector<std::uint8_t> indices = layout.scale_indices(frame);
  std::vector<png_bytep> rows(static_cast<std::size_t>(layout.size().height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    // The rows point into indices, which must stay alive and unresized until encode_rows returns.
    rows[y] = indices.data() + y * static_cast<std::size_t>(layout.size().width);
  }
  std::array<png_color, kDacEntries> palette{};
  for (std::size_t i = 0; i < kDacEntries; ++i) {
    palette[i] = {frame.colours[3 * i], frame.colours[3 * i + 1], frame.colours[3 * i + 2]};
  }
  PngBytes out;
  if (!encode_rows(out, layout.size(), rows, palette.data())) {
    // The message is empty when libpng gave up without calling fail, as when a struct could not be
    // made.
    throw ToolError("cannot encode a PNG: " + (out.error.empty() ? std::string("out of memory") : out.error));
  }
  // out.bytes is a member, not a local variable, so without the move it would be copied.
  return std::move(out.bytes);
}

void write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const auto fail = [&path](int error) {
    throw ToolError("cannot write '" + path.string() + "': " + std::strerror(error));
  };
  // O_EXCL makes an existing file an error instead of overwriting it.
  const FileDescriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd.is_open()) fail(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes, so the loop goes on from where it stopped.
    const ssize_t wrote = write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) fail(errno);
    // No progress counts as an error; otherwise the loop could run forever.
    if (wrote == 0) fail(EIO);
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

void require_picture_name(const std::string& name) {
  const std::string extension = lowercase_extension(name);
  if (extension != ".png" && extension != ".webp") {
    throw UsageError("'" + name + "' is not a .png or .webp file name");
  }
}

PictureFormat picture_format_for(const std::filesystem::path& path) {
  return lowercase_extension(path) == ".webp" ? PictureFormat::Webp : PictureFormat::Png;
}

// PNG is built from colour indices and so needs a whole-scale layout; WebP is built from red,
// green and blue, and takes a fitted one as well.
std::uint64_t write_frame_picture(const std::filesystem::path& path, const DisplayFrame& frame, const FrameLayout& layout,
                                  Overwrite overwrite, PictureFormat format) {
  const std::vector<std::uint8_t> bytes = format == PictureFormat::Webp
                                              ? encode_lossless_webp(layout.size(), layout.scale_rgb(frame))
                                              : encode_frame_png(frame, layout);
  write_output(path, bytes, overwrite);
  return bytes.size();
}

RecordingSummary write_png_frames(const FramePattern& pattern, const Recording& recording, const FrameLayout& layout,
                                  Overwrite overwrite) {
  // Declared before frames, so it is destroyed after it and outlives it on every way out.
  StopSignals stop;
  AtomicFrameSequence frames([&pattern](std::uint64_t number) { return pattern.name_for(number); }, overwrite);
  // Identical neighbours share one frame: each distinct one is encoded once, by the first retrace that shows it.
  std::vector<std::size_t> first_showing;
  for (std::size_t i = 0; i < recording.frames.size(); ++i) {
    // Compares the shared pointers, not the pixels: frames A A B B A give 0, 2 and 4, and the last
    // A is encoded again.
    if (i == 0 || recording.frames[i] != recording.frames[i - 1]) first_showing.push_back(i);
  }
  // Sized beforehand so that each job fills a slot of its own, without a lock.
  std::vector<std::vector<std::uint8_t>> encoded(first_showing.size());
  work_in_parallel(first_showing.size(),
                   [&](std::size_t k) { encoded[k] = encode_frame_png(*recording.frames[first_showing[k]], layout); });
  throw_if_stopped(stop);
  std::uint64_t bytes = 0;
  std::size_t k = 0;
  for (std::size_t i = 0; i < recording.frames.size(); ++i) {
    throw_if_stopped(stop);
    // Moves on when retrace i is the first to show the next distinct frame: with 0, 2 and 4, k
    // becomes 1 at i = 2 and stays so at 3.
    if (k + 1 < first_showing.size() && first_showing[k + 1] == i) ++k;
    frames.write_frame(i + 1, [&](const std::filesystem::path& staged) { write_new_file(staged, encoded[k]); });
    // Counts a shared picture once for each file written from it.
    bytes += encoded[k].size();
  }
  // The last chance to stop before the set is moved into place.
  throw_if_stopped(stop);
  frames.commit(recording.frames.size());
  return {bytes, recording.frames.size()};
}

}  // namespace relief::tool
