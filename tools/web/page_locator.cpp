// Finding the built page.
#include "tools/web/page_locator.h"

#include <array>
#include <string>
#include <system_error>

#include "tools/base/tool_errors.h"

namespace relief::tool {

namespace fs = std::filesystem;

fs::path page_beside_program() {
  std::error_code error;
  // Linux's link to the running executable, so the result depends on neither the working directory
  // nor how the program was called.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) throw ToolError("cannot find the page: where is relief-tool? (" + error.message() + ")");
  // In order of preference. Normalising folds ".." as text: a program in /src/build gives
  // /src/build-web.
  const std::array candidates = {(program.parent_path() / RELIEF_PAGE_FROM_PROGRAM).lexically_normal(),
                                 (program.parent_path() / ".." / "build-web").lexically_normal()};
  for (const fs::path& candidate : candidates) {
    // Only index.html is tested here; require_built_page checks the whole set. With the error code
    // passed, a folder that cannot be examined counts as no match instead of throwing.
    if (fs::is_regular_file(candidate / kPageFiles[0], error)) return candidate;
  }
  throw ToolError("no page installed beside relief-tool (looked in " + quoted(candidates[0]) + " and " +
                  quoted(candidates[1]) + "): run 'make web' (and 'make install'), or name the page's folder with --page");
}

void require_built_page(const fs::path& page) {
  for (const char* name : kPageFiles) {
    if (!fs::is_regular_file(page / name)) {
      throw ToolError("no built page in " + quoted(page) + " (" + name +
                      " is missing): run 'make web', or name the page's folder with --page");
    }
  }
}

}  // namespace relief::tool
