// The built page that `make web` leaves, and where the running relief-tool
// finds it: installed beside it, or in a clone's build-web/.
#pragma once

#include <filesystem>

namespace relief::tool {

// The files of a built page, as `make web` leaves them.
inline constexpr const char* kPageFiles[] = {"index.html", "relief.js", "relief-page.js", "relief-page.wasm"};
// The logo maker's, which the page fetches only when a picture comes.
inline constexpr const char* kMakerFiles[] = {"maker.js", "maker-worker.js", "relief-maker.js", "relief-maker.wasm"};

// The page beside the running relief-tool: installed beside it (bin/ and
// share/relief/page/ of one prefix, wherever that prefix has moved), or, in a
// clone, the build-web/ folder beside its build/. Throws ToolError saying
// where it looked.
std::filesystem::path page_beside_program();

// Throws ToolError when a file of the page is missing from `page`.
void require_built_page(const std::filesystem::path& page);

}  // namespace relief::tool
