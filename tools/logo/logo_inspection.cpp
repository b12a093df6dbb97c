// Reading the two logo files the way the intro's loaders do, and saying so.
#include "tools/logo/logo_inspection.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/error_report.h"
#include "platform/dos/logo_pair.h"
#include "platform/interfaces/image_buffer.h"
#include "platform/vga/screen_format.h"
#include "tools/base/tool_errors.h"
#include "tools/logo/flatness.h"
#include "tools/logo/logo_files.h"
#include "tools/logo/logo_pair_check.h"
#include "tools/logo/palette_climb.h"

namespace relief::tool {

namespace {

// The sweep reads the row below row 199 too: up to byte 64,319.
constexpr std::size_t kSweepReadsUpTo = kScreenBytes + kScreenWidth;

// Pads with zeros to four upper-case digits: 0 gives "0000h" and 40960 gives "A000h".
std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04Xh", value);
  return text;
}

// "1 byte is", "2 bytes are": a count with its noun and verb agreeing.
std::string counted(std::uintmax_t number, const std::string& noun, const std::string& rest_one,
                    const std::string& rest_many) {
  // The plural "s" goes straight after the noun, so both rests must bring their own leading space.
  // Zero takes the plural.
  return thousands(number) + " " + noun + (number == 1 ? rest_one : "s" + rest_many);
}

std::string run_time_error(RunTimeErrorCode code) {
  const int number = static_cast<int>(code);
  return "run-time error " + std::to_string(number) + " \"" + std::string(error_text(number)) + "\"";
}

// Gathers the whole report in one string. The describing functions add to it in turn, and
// inspect_logo_files hands the text back whether or not the intro would run.
class Report {
 public:
  void line(const std::string& text) { text_ += text + "\n"; }
  void item(const std::string& label, const std::string& text) {
    std::string padded = "  " + label;
    // Texts line up at column 12, yet a space is kept after a long label: "  offset" grows from 8
    // characters to 12, while "  brightness" already has 12 and grows to 13.
    padded.resize(std::max<std::size_t>(padded.size() + 1, 12), ' ');
    line(padded + text);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Marks which of the 256 values occur and reads the rest off the marks. The picture must not be
// empty, or no mark would be found; loaded_picture gives 64,000 values.
std::string pixel_summary(const std::vector<std::uint8_t>& picture) {
  std::array<bool, 256> used{};
  for (std::uint8_t value : picture) used[value] = true;
  const auto lowest = std::find(used.begin(), used.end(), true) - used.begin();
  // Counts back from the top: if 255 and 254 are unused and 253 is used, the reverse search stops
  // after 2 and gives 253.
  const auto highest = 255 - (std::find(used.rbegin(), used.rend(), true) - used.rbegin());
  const auto different = std::count(used.begin(), used.end(), true);
  return "values " + std::to_string(lowest) + " to " + std::to_string(highest) + " (" + std::to_string(different) +
         " different); each is a colour entry and, for the sweep, a height";
}

// The 64,000 bytes as a load that succeeds leaves them: the data, then 0.
std::vector<std::uint8_t> loaded_picture(const LogoFile& file) {
  // Only for a file that describe_image has let pass: the header is used without a check, and the
  // copy relies on the announced data being there.
  const std::size_t length = decode_memory_image_header(file.bytes)->length;
  std::vector<std::uint8_t> picture(kScreenBytes, 0);
  // Data beyond the picture is left out here, though the intro loads it, because the summary and
  // the flatness tests are about the 64,000 pixels.
  std::copy_n(file.bytes.begin() + kMemoryImageHeaderBytes, std::min(length, kScreenBytes), picture.begin());
  return picture;
}

void describe_missing(std::string_view name, const FileDescriptor& folder, Report& report) {
  report.line(std::string(name) + ": missing");
  if (const std::optional<std::string> found = case_swapped_name(folder, name)) report.line("  " + *found);
}

// Returns the error that ends the run, if the loader refuses the file.
std::optional<std::string> describe_image(const LogoFile& file, const FileDescriptor& folder, Report& report) {
  // A refused or missing file is dealt with first, as there are no contents to describe.
  if (file.refused) {
    report.line("logo.bin: cannot be opened as a file (a folder, a device, a FIFO or a link to one)");
    return run_time_error(*file.refused);
  }
  if (file.missing) {
    describe_missing(kPictureFileName, folder, report);
    return run_time_error(RunTimeErrorCode::FileNotFound);
  }
  const std::vector<std::uint8_t>& bytes = file.bytes;
  report.line("logo.bin: " + thousands(file.size) + " bytes");
  // Decided once from the bytes, the true file size and the buffer's room; the branches below put
  // the refusal into words. Each of them returns, so the code after the last one deals with a
  // picture that loads.
  const std::optional<PictureRefusal> refusal = refusal_of_picture(bytes, file.size, kImageBufferBytes);
  if (refusal == PictureRefusal::ShortHeader) {
    report.item("header", "too short: a memory image starts with 7 header bytes");
    return run_time_error(RunTimeErrorCode::BadFileMode);
  }
  if (refusal == PictureRefusal::NotAMemoryImage) {
    report.item("marker", std::to_string(bytes[0]) + ", not 253 (FDh): not a memory image");
    if (const auto kind = picture_kind(bytes)) {
      report.item("picture", "this is a " + std::string(*kind) + " picture: make a logo of it with relief-tool convert");
    }
    return run_time_error(RunTimeErrorCode::BadFileMode);
  }
  // Comes after the short-header and wrong-marker refusals have returned, because the result is
  // used without asking whether there is one.
  const MemoryImageHeader header = *decode_memory_image_header(bytes);
  report.item("marker", "253 (FDh), a memory image");
  report.item("segment", hex4(header.segment) + " (ignored: the intro loads the data into its picture buffer)");
  report.item("offset", hex4(header.offset) + " (ignored too)");
  const std::size_t length = header.length;
  // Cannot wrap below zero, since a file without a full header has already returned. A file of
  // 64,007 bytes has 64,000 present.
  const std::uintmax_t present = file.size - kMemoryImageHeaderBytes;
  // Tested after the marker, segment and offset are reported, so that a refused file still shows
  // what its header says.
  if (refusal == PictureRefusal::LongerThanRoom) {
    report.item("length", thousands(length) + " bytes: more than the intro's 64,402-byte picture buffer holds");
    report.line("  The loader refuses it before reading any data.");
    return run_time_error(RunTimeErrorCode::BadFileMode);
  }
  if (refusal == PictureRefusal::ShortData) {
    report.item("length", thousands(length) + " bytes, but only " + thousands(present) + " follow the header");
    report.line("  The loader reads those " + thousands(present) + " and then stops.");
    return run_time_error(RunTimeErrorCode::BadFileMode);
  }
  if (length == kScreenBytes) {
    report.item("length", "64,000 bytes: the whole 320 x 200 picture");
  } else if (length < kScreenBytes) {
    report.item("length", thousands(length) + " bytes: less than the 64,000 of the picture");
    // The first missing byte's place on the screen: a length of 32,100 gives row 100, column 100,
    // as 100 x 320 is 32,000.
    report.line("  Bytes " + thousands(length) + " to 63,999 keep their 0: from row " + std::to_string(length / 320) +
                ", column " + std::to_string(length % 320) + " on, the picture is colour 0 and height 0.");
  } else {
    const std::size_t past = length - kScreenBytes;
    // Counts only the extra bytes the sweep reaches. A length of 64,100 gives 100 past the picture
    // and 100 swept; 64,402 gives 402 past but only 320 swept.
    const std::size_t swept = std::min(length, kSweepReadsUpTo) - kScreenBytes;
    report.item("length", thousands(length) + " bytes: the picture and " + thousands(past) + " bytes after it");
    report.line("  They load into the picture buffer after the picture. The sweep reads bytes 64,000 to 64,319 as");
    report.line("  the row below row 199 (and the last pixel's right neighbour): " + thousands(swept) +
                " of them come from the file, the rest are 0.");
  }
  // Compares with the length in the header, not with 64,000, as the loader goes by the header. The
  // test also keeps the unsigned subtraction from wrapping.
  if (present > length) {
    report.line(
        "  The " +
        counted(present - length, "byte", " after the data is", " after the data are") +
        " never read.");
  }
  report.item("pixels", pixel_summary(loaded_picture(file)));
  report.line("  Row 0 and column 0 are never shown: the screen keeps colour 0 there.");
  return std::nullopt;
}

// Expects fewer than 768 bytes. With 100 there are 33 whole entries and 1 byte over: entries 0 to
// 32 come from the file, 33 has only its red, and 34 to 255 are black.
void describe_short_palette(std::size_t size, Report& report) {
  if (size == 0) {
    report.item("entries", "none: every entry is black (0, 0, 0), so the logo never shows");
    return;
  }
  const std::size_t whole = size / 3;
  const std::size_t partial = size % 3;
  std::string text;
  if (whole == 1) text = "0 comes from the file";
  if (whole > 1) text = "0 to " + std::to_string(whole - 1) + " come from the file";
  if (partial != 0) {
    // `whole` is also the number of the partly filled entry, because entries count from 0. With 1
    // or 2 bytes in the file it is entry 0, and no separator is needed.
    text += (whole > 0 ? "; " : "") + std::to_string(whole) +
            (partial == 1 ? " has its red from it (green and blue are 0)" : " has red and green from it (blue is 0)");
  }
  report.item("entries", text);
  const std::size_t black_from = whole + (partial != 0 ? 1 : 0);
  const std::string black =
      black_from == 255 ? "entry 255 is" : "entries " + std::to_string(black_from) + " to 255 are";
  // With 766 or 767 bytes the partial entry is number 255, black_from is 256 and no entry is left
  // to call black.
  if (black_from < 256) report.line("  The file is short of 768 bytes: " + black + " black (0, 0, 0).");
}

void describe_high_values(const std::array<std::uint8_t, kDacLevels>& values, Report& report) {
  const auto high = std::count_if(values.begin(), values.end(), [](std::uint8_t v) { return v > 63; });
  // Of several equal highest values minmax_element gives the last, so that is the entry named
  // below.
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  if (high == 0) {
    report.item("levels",
                std::to_string(*lowest) + " to " + std::to_string(*highest) + ", all within the DAC's 6 bits");
    return;
  }
  // Levels lie in threes, so index 500 is entry 166 and, with remainder 2, its blue.
  const auto at = static_cast<std::size_t>(highest - values.begin());
  static constexpr const char* kChannels[] = {"red", "green", "blue"};
  report.item("levels", counted(static_cast<std::uintmax_t>(high), "channel value", "", "") +
                            " above 63, the highest " + std::to_string(*highest) + " (entry " + std::to_string(at / 3) +
                            " " + kChannels[at % 3] + ")");
  report.line("  The DAC keeps the low 6 bits: as the palette loads and during the sweep such a channel shows");
  // For a highest value of 200 the remainder is 8, after three times 64.
  report.line("  its value mod 64 (" + std::to_string(*highest) + " shows as " + std::to_string(*highest % 64) +
              "). In the fade-in it never reaches its target: it climbs 1 to 63, drops to 0");
  report.line("  at steps 64, 128 and 192, and stands at 1 after step 193, so it cycles instead of holding.");
}

std::string level_text(double levels) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", levels);
  return text;
}

void describe_climb(const std::array<std::uint8_t, kDacLevels>& values, Report& report) {
  // The DAC shows the low 6 bits: 64 is as black as 0.
  if (std::all_of(values.begin(), values.end(), [](std::uint8_t v) { return v % 64 == 0; })) {
    // Answered before the climb is measured, since a palette without any light has no brightness
    // to follow. Values such as 64 and 128 count as black here.
    report.item("brightness", "none: every entry shows black (0, 0, 0), so the logo never shows");
    report.line("  The screen stays black until the fade washes it to white; convert a picture to get a palette.");
    return;
  }
  const PaletteClimb climb = measure_climb(values);
  if (climb.climbs) {
    std::string text = "climbs from level " + level_text(climb.first_levels) + " at entry 0 to " +
                       level_text(climb.last_levels) + " at entry 255";
    // Small dips do not make the verdict fail: a palette that counts as climbing may still have
    // some, and they are only mentioned.
    if (climb.dips > 0) text += "; " + std::to_string(climb.dips) + " tiny dips from rounding to 6 bits";
    report.item("brightness", text);
    return;
  }
  // Of a palette that fails, only the deepest fall is named, with the entry it falls to and the
  // one it is measured against.
  report.item("brightness", "does not climb: entry " + std::to_string(climb.deepest_entry) + " is " +
                                level_text(climb.deepest_fall_levels) + " levels darker than entry " +
                                std::to_string(climb.deepest_below));
  report.line("  The sweep shows its light levels 0 to 250 as entries 0 to 250 and takes the pixel values as");
  report.line("  heights: with this palette its light looks patchy and the relief uneven.");
}

// Returns the error that ends the run, if the palette's open fails.
std::optional<std::string> describe_palette(const LogoFile& file, const FileDescriptor& folder, Report& report) {
  if (file.refused) {
    report.line("logo.pal: cannot be opened as a file (a folder, a device, a FIFO or a link to one)");
    return run_time_error(*file.refused);
  }
  if (file.missing) {
    describe_missing(kPaletteFileName, folder, report);
    // A missing palette does not by itself stop the intro, unlike a missing picture. It stops only
    // if the file could not be created in this folder, so that is what is asked.
    if (const std::optional<RunTimeErrorCode> error = creation_error(folder.get(), kPaletteFileName)) {
      report.line("  The intro cannot create it here.");
      return run_time_error(*error);
    }
    report.line("  The intro creates it, empty, so every entry is black (0, 0, 0) and the logo never shows.");
    return std::nullopt;
  }
  report.line("logo.pal: " + thousands(file.size) + " bytes");
  std::array<std::uint8_t, kDacLevels> values{};
  // Takes at most 768 bytes, and what a short file lacks stays 0, which matches the black entries
  // reported for it.
  std::copy_n(file.bytes.begin(), std::min(file.bytes.size(), values.size()), values.begin());
  if (file.size < kDacLevels) {
    describe_short_palette(file.bytes.size(), report);
    // An empty palette is finished here: its line already says that all is black, and the checks
    // below would say it again.
    if (file.size == 0) return std::nullopt;
  } else {
    report.item("entries", "256, red, green, blue each");
    if (file.size > kDacLevels) {
      report.line("  The " + counted(file.size - kDacLevels, "byte", " after byte 768 is", " after byte 768 are") +
                  " never read.");
    }
  }
  // A short palette comes here too, and its zero filling is judged along with the bytes from the
  // file.
  describe_high_values(values, report);
  describe_climb(values, report);
  return std::nullopt;
}

}  // namespace

// Opens the folder once and reads both files through that handle. Each description returns the
// error that would stop the intro, or nothing, and the two together decide the verdict and whether
// a loaded logo is returned.
LogoInspection inspect_logo_files(const std::filesystem::path& folder) {
  const FileDescriptor directory = open_logo_directory(folder);
  const LogoFile image = read_logo_file(directory, kPictureFileName, folder / kPictureFileName);
  const LogoFile palette = read_logo_file(directory, kPaletteFileName, folder / kPaletteFileName);
  Report report;
  report.line("folder: " + folder.string());
  report.line("");
  const std::optional<std::string> image_stop = describe_image(image, directory, report);
  report.line("");
  const std::optional<std::string> palette_stop = describe_palette(palette, directory, report);
  report.line("");
  // The palette's error is tested first although the picture is described first, because the intro
  // loads the palette first and would not get as far as the picture. The flatness tests come after
  // both, since loaded_picture needs a picture that passed.
  if (palette_stop) {
    report.line("The intro stops with " + *palette_stop + " on logo.pal, before it loads logo.bin.");
  } else if (image_stop) {
    report.line("The intro loads the palette, then stops with " + *image_stop + " on logo.bin.");
  } else if (const std::optional<std::string> flat = flatness(loaded_picture(image))) {
    report.line("The intro runs, but the logo is flat: " + *flat + ".");
  } else if (const std::optional<std::string> faint = faint_relief(loaded_picture(image))) {
    report.line("The intro plays this logo, but the sweep will show little of it: " + *faint + ".");
  } else {
    report.line("The intro plays this logo.");
  }
  // With either error the report goes back without a logo, and the copying below is not reached.
  if (image_stop || palette_stop) return {report.text(), false};
  LoadedLogo loaded;
  const std::vector<std::uint8_t> pixels = loaded_picture(image);
  std::copy(pixels.begin(), pixels.end(), loaded.pixels.begin());
  // A short palette gives only the bytes it has, and a longer one stops at 768, as in the report.
  std::copy_n(palette.bytes.begin(), std::min(palette.bytes.size(), loaded.levels.size()), loaded.levels.begin());
  return {report.text(), true, loaded};
}

}  // namespace relief::tool
