// The folder's logo pair, checked as the intro's loaders will find it.
#include "tools/logo/logo_pair_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/dos/dos_files.h"
#include "platform/dos/error_report.h"
#include "platform/interfaces/image_buffer.h"
#include "tools/base/tool_errors.h"

namespace relief::tool {

namespace {

// Reads errno, so it must run before another call can change it.
std::string cannot_read(const std::filesystem::path& shown) {
  return "cannot read '" + shown.string() + "': " + std::strerror(errno);
}

// Lets unique_ptr close the listing on each way out of case_swapped_name.
struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

// N counts the literal's closing zero byte, so N - 1 bytes are compared.
template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, std::size_t at, const char (&text)[N]) {
  constexpr std::size_t length = N - 1;
  // The size test comes first so that the iterator never passes the end: "WEBP" at 8 needs 12
  // bytes. The cast matters where char is signed, as 0x89 would otherwise compare as -119 against
  // 137.
  return bytes.size() >= at + length && std::equal(text, text + length, bytes.begin() + static_cast<long>(at),
                                                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

LogoFile read_logo_file(const FileDescriptor& folder, std::string_view name, const std::filesystem::path& shown) {
  FileDescriptor fd;
  try {
    // A refusal by the open becomes a result, not an exception, so that callers can name the
    // run-time error.
    fd = open_regular_file(folder.get(), name, false);
  } catch (const FileError& error) {
    LogoFile refused;
    refused.refused = error.code;
    return refused;
  }
  LogoFile file;
  file.missing = !fd.is_open();
  if (file.missing) return file;
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) throw ToolError(cannot_read(shown));
  // The size stays the file's full length even when the bytes below are cut off, because
  // picture_refusal quotes it in its messages.
  file.size = static_cast<std::uintmax_t>(status.st_size);
  file.bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(file.size, kLargestLogoFile)));
  try {
    // Shrinks the buffer to what was really read, in case the file got shorter after fstat.
    file.bytes.resize(read_fully(fd.get(), file.bytes));
  } catch (const FileError&) {
    throw ToolError(cannot_read(shown));
  }
  return file;
}

std::optional<std::string> picture_refusal(std::span<const std::uint8_t> bytes, std::uintmax_t size) {
  const std::optional<PictureRefusal> refusal = refusal_of_picture(bytes, size, kImageBufferBytes);
  if (!refusal) return std::nullopt;
  switch (*refusal) {
    case PictureRefusal::ShortHeader:
      return "it holds " + thousands(size) + " bytes, fewer than a memory image's 7-byte header";
    case PictureRefusal::NotAMemoryImage: {
      // Reading bytes[0] relies on refusal_of_picture giving an empty file another verdict.
      std::string why = "its first byte is " + std::to_string(bytes[0]) + ", not 253 (FDh): it is not a memory image";
      if (const auto kind = picture_kind(bytes)) {
        why += "; this is a " + std::string(*kind) + " picture: make a logo of it with relief-tool convert";
      }
      return why;
    }
    case PictureRefusal::LongerThanRoom:
      // The header is decoded again without a test, so this case and the next must arise only for
      // bytes whose header decodes.
      return "its header says " + thousands(decode_memory_image_header(bytes)->length) +
             " bytes, more than the intro's " + thousands(kImageBufferBytes) + "-byte picture buffer holds";
    case PictureRefusal::ShortData:
      // The subtraction is unsigned and relies on size covering the header: 1,007 bytes leave
      // 1,000 after a 7-byte header.
      return "its header says " + thousands(decode_memory_image_header(bytes)->length) + " bytes, but only " +
             thousands(size - kMemoryImageHeaderBytes) + " follow it";
  }
  return std::nullopt;
}

// The enumerator's value is itself the run-time error number, such as 54.
std::string intro_stops_with(RunTimeErrorCode code) {
  const int number = static_cast<int>(code);
  return "the intro stops with run-time error " + std::to_string(number) + " (\"" + std::string(error_text(number)) +
         "\")";
}

std::optional<std::string_view> picture_kind(std::span<const std::uint8_t> start) {
  if (starts_with(start, 0, "\x89PNG\r\n\x1a\n")) return "PNG";
  if (starts_with(start, 0, "\xff\xd8\xff")) return "JPEG";
  if (starts_with(start, 0, "GIF87a") || starts_with(start, 0, "GIF89a")) return "GIF";
  // Bytes 4 to 7 are skipped because RIFF keeps a length there, which differs from file to file.
  if (starts_with(start, 0, "RIFF") && starts_with(start, 8, "WEBP")) return "WebP";
  return std::nullopt;
}

std::optional<std::string> case_swapped_name(const FileDescriptor& folder, std::string_view name) {
  const std::string wanted(name);
  struct stat status {};
  // Whatever bears the exact name, even a dangling link, ends the search, and so does an error
  // other than "no such file".
  if (fstatat(folder.get(), wanted.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return std::nullopt;
  // Advice only: a folder that cannot be listed gets none.
  const int listing = openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return std::nullopt;
  const std::unique_ptr<DIR, DirectoryCloser> directory(fdopendir(listing));
  if (!directory) {
    ::close(listing);
    return std::nullopt;
  }
  while (const dirent* entry = readdir(directory.get())) {
    // With both LOGO.BIN and Logo.bin present, the one readdir gives first is named.
    if (strcasecmp(entry->d_name, wanted.c_str()) == 0) {
      return "found " + std::string(entry->d_name) + ": names are case-sensitive here; rename it to " + wanted;
    }
  }
  return std::nullopt;
}

std::vector<std::string> pair_advice(const FileDescriptor& folder) {
  std::vector<std::string> advice;
  for (const std::string_view name : {kPictureFileName, kPaletteFileName}) {
    if (std::optional<std::string> found = case_swapped_name(folder, name)) advice.push_back(std::move(*found));
  }
  FileDescriptor picture;
  try {
    picture = open_regular_file(folder.get(), kPictureFileName, false);
  } catch (const FileError&) {
    // An unreadable picture costs just its own line of advice; the names found so far are still
    // returned.
    return advice;
  }
  // Twelve bytes are enough for the longest test in picture_kind, WebP's, which ends at byte 11.
  std::array<std::uint8_t, 12> head{};
  std::size_t got = 0;
  try {
    if (picture.is_open()) got = read_fully(picture.get(), head);
  } catch (const FileError&) {
    return advice;
  }
  // For a missing or empty file `got` is 0, and an empty span matches no kind.
  if (const auto kind = picture_kind(std::span(head).first(got))) {
    advice.push_back(std::string(kPictureFileName) + ": this is a " + std::string(*kind) +
                     " picture: make a logo of it with relief-tool convert");
  }
  return advice;
}

}  // namespace relief::tool
