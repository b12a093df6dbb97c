// The gallery: each committed sample is a fresh conversion of a picture that
// the code draws, and the first one is the sample in assets/.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/sample_folder.h"
#include "tests/support/temp_dir.h"
#include "tools/base/tool_errors.h"
#include "tools/image/picture_reader.h"
#include "tools/samples/sample_gallery.h"

namespace relief {
namespace {

using test::file_bytes;
using test::kSampleDir;
// Holds the committed gallery to the code that makes it. The folder names are checked against the
// list from gallery_samples(), each stored source picture against a new drawing, and each stored
// pair against a conversion written to a temporary folder. One sample is also compared with the
// pair directly under kSampleDir, and the generator is tried on a folder that already holds a
// file.
const std::filesystem::path kGallery = kSampleDir / "samples";

TEST(SampleGallery, EveryCommittedSampleIsAFreshConversionOfItsDrawing) {
  std::set<std::string> committed;
  for (const auto& entry : std::filesystem::directory_iterator(kGallery)) committed.insert(entry.path().filename());
  std::set<std::string> named;
  for (const tool::GallerySample& sample : tool::gallery_samples()) named.insert(std::string(sample.name));
  // Equality of the sets fails both ways, for a folder without a sample and for a sample without a
  // folder.
  EXPECT_EQ(committed, named) << "assets/samples/ holds the gallery's samples, no more";

  for (const tool::GallerySample& sample : tool::gallery_samples()) {
    SCOPED_TRACE(std::string(sample.name));
    const std::filesystem::path folder = kGallery / sample.name;
    const tool::Picture source = tool::read_picture(folder / tool::kGallerySourceName);
    const tool::GreyPicture drawn = sample.draw();
    // The sizes must match first: the loop below indexes the source's pixels by the drawing's
    // count.
    ASSERT_EQ(source.width, drawn.width);
    ASSERT_EQ(source.height, drawn.height);
    for (std::size_t i = 0; i < drawn.grey.size(); ++i) {
      const std::uint8_t g = drawn.grey[i];
      ASSERT_EQ(source.pixels[i], tool::pack_rgb(g, g, g)) << "pixel " << i;
    }
    test::TempDir converted;
    tool::convert_logo(
        tool::gallery_conversion(sample, folder / tool::kGallerySourceName, converted.path(), tool::Overwrite::Refuse));
    EXPECT_EQ(converted.read("logo.bin"), file_bytes(folder / "logo.bin"));
    EXPECT_EQ(converted.read("logo.pal"), file_bytes(folder / "logo.pal"));
  }
}

TEST(SampleGallery, ItsRELIEFIsTheSampleInAssets) {
  for (const char* name : {"logo.bin", "logo.pal"}) {
    EXPECT_EQ(file_bytes(kGallery / "relief" / name), file_bytes(kSampleDir / name)) << name;
  }
}

TEST(SampleGallery, TheGeneratorWritesEveryFolderOrNothing) {
  test::TempDir folder;
  std::filesystem::create_directory(folder / "emblem");
  folder.write("emblem/logo.pal", {});
  EXPECT_THROW(tool::write_gallery(folder.path(), tool::Overwrite::Refuse), tool::ToolError);
  // The one file in the way was a single palette, yet no other folder may appear beside it.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"emblem"});
}

}  // namespace
}  // namespace relief
