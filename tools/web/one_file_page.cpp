// The page's files read from its folder, and packed.
#include "tools/web/one_file_page.h"

#include <fstream>
#include <iterator>

#include "tools/base/tool_errors.h"
#include "tools/web/one_file_packing.h"

namespace relief::tool {

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& file) {
  // Read in binary by read_page_file, so the text keeps the file's exact bytes, line ends
  // included.
  const std::vector<std::uint8_t> bytes = read_page_file(file);
  return {bytes.begin(), bytes.end()};
}

// The packer's refusal, said of the folder it was read from.
[[noreturn]] void refuse(const fs::path& page, const ToolError& error) {
  // Called from the catch blocks below; being [[noreturn]], it lets those functions end without a
  // return value.
  throw ToolError("the page in " + quoted(page) + " cannot be used: " + error.what());
}

}  // namespace

std::vector<std::uint8_t> read_page_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) throw ToolError("cannot read " + quoted(file));
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ToolError("cannot read " + quoted(file));
  return bytes;
}

std::string page_html(const fs::path& page, bool kiosk, std::string_view title) {
  // Read outside the try: a read failure already names its file, so only the packer's own errors
  // go through refuse.
  const std::string index_html = read_text(page / "index.html");
  try {
    return page_html_from(index_html, kiosk, title);
  } catch (const ToolError& error) {
    refuse(page, error);
  }
}

std::string one_file_page(const fs::path& page, bool kiosk, std::span<const std::uint8_t> picture,
                          const std::optional<std::vector<std::uint8_t>>& palette, std::string_view title) {
  // These four locals own the bytes that PageFiles only views, so they must live until packed_page
  // has returned its own string.
  const std::string index_html = read_text(page / "index.html");
  const std::string page_script = read_text(page / "relief.js");
  const std::string module_script = read_text(page / "relief-page.js");
  const std::vector<std::uint8_t> module = read_page_file(page / "relief-page.wasm");
  std::optional<std::span<const std::uint8_t>> palette_bytes;
  // A view of the caller's vector, not a copy. Without a palette it stays unset and no logo.pal
  // block is written; an empty vector still gets one.
  if (palette) palette_bytes = *palette;
  try {
    return packed_page({index_html, page_script, module_script, module}, kiosk, picture, palette_bytes, title);
  } catch (const ToolError& error) {
    refuse(page, error);
  }
}

}  // namespace relief::tool
