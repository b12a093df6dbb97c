// The maker's download of the one-file page: the page's own files, fetched by
// the page, packed as relief-tool web --out NAME.html packs them, with the
// pair just made; and the pair's link, as relief-tool link prints it. The
// worker's script fills a OneFileJob's parts, packs or links, and takes the
// text.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "tools/base/tool_error.h"
#include "tools/web/logo_link.h"
#include "tools/web/one_file_packing.h"

namespace {

// What the one file is packed from, in the order of relief_one_file_part's `part`.
enum Part { kIndexHtml, kPageScript, kModuleScript, kModule, kPicture, kPalette, kPartCount };

struct OneFileJob {
  std::array<std::vector<std::uint8_t>, kPartCount> parts;
  std::string html;
  std::string link;
  std::string error;
};

std::string_view text_of(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE OneFileJob* relief_one_file_new() { return new OneFileJob(); }

// Room for `size` bytes of part `part` (see Part), for the script to copy them into.
EMSCRIPTEN_KEEPALIVE std::uint8_t* relief_one_file_part(OneFileJob* job, int part, int size) {
  if (part < 0 || part >= kPartCount || size < 0) return nullptr;
  std::vector<std::uint8_t>& bytes = job->parts[static_cast<std::size_t>(part)];
  bytes.resize(static_cast<std::size_t>(size));
  return bytes.data();
}

// 0 when the file is packed; 1 when the page's files are not ones this page
// packs (relief_one_file_error says why). The page's index.html is the site's
// own, with the title relief-tool web gave it; a site with the maker is never
// a kiosk's; the maker's pair always has its palette.
EMSCRIPTEN_KEEPALIVE int relief_one_file_pack(OneFileJob* job) {
  const auto& parts = job->parts;
  try {
    job->html = relief::tool::packed_page({text_of(parts[kIndexHtml]), text_of(parts[kPageScript]),
                                           text_of(parts[kModuleScript]), parts[kModule]},
                                          false, parts[kPicture], parts[kPalette], {});
    return 0;
  } catch (const relief::tool::ToolError& error) {
    job->error = error.what();
  } catch (const std::bad_alloc&) {
    job->error = "the page needs more memory than the browser gives it";
  }
  return 1;
}

// The link of the picture and palette parts alone: "#logo=1." and the pair packed.
EMSCRIPTEN_KEEPALIVE const char* relief_one_file_link(OneFileJob* job) {
  job->link = relief::tool::logo_link(job->parts[kPalette], job->parts[kPicture]);
  return job->link.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* relief_one_file_html(OneFileJob* job) { return job->html.data(); }
EMSCRIPTEN_KEEPALIVE int relief_one_file_size(OneFileJob* job) { return static_cast<int>(job->html.size()); }
EMSCRIPTEN_KEEPALIVE const char* relief_one_file_error(OneFileJob* job) { return job->error.c_str(); }
EMSCRIPTEN_KEEPALIVE void relief_one_file_delete(OneFileJob* job) { delete job; }

}  // extern "C"
