// convert's picture readers on any file: a picture within the limits, whose
// pixels match its size, or a ToolError; nothing else.
#include <cstdint>

#include "tests/fuzz/fuzz_support.h"
#include "tools/base/tool_errors.h"
#include "tools/image/picture_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace relief;
  const fuzz::ScratchFolder& folder = fuzz::scratch_folder();
  folder.put("picture", {data, size});
  try {
    const tool::Picture picture = tool::read_picture(folder.path() + "/picture");
    fuzz::require(picture.width > 0 && picture.height > 0, "a picture has pixels");
    fuzz::require(
        static_cast<std::uint64_t>(picture.width) * static_cast<std::uint64_t>(picture.height) <= tool::kMaxHeldPixels,
        "a picture is within the limits");
    fuzz::require(
        picture.pixels.size() == static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height),
        "the pixels match the size");
    fuzz::require(!picture.has_alpha() || picture.alpha.size() == picture.pixels.size(), "alpha matches the size");
  } catch (const tool::ToolError&) {
  }
  return 0;
}
