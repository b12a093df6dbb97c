// The sample logo: the committed files are what the generator and the
// converter make today.
#include <gtest/gtest.h>

#include "tests/support/sample_folder.h"
#include "tests/support/temp_dir.h"
#include "tools/base/tool_errors.h"
#include "tools/image/picture_reader.h"
#include "tools/logo/convert_logo.h"
#include "tools/samples/sample_logo.h"

namespace relief {
namespace {

using test::file_bytes;
using test::kSampleDir;

// Ties the committed sample logo to the code that makes it, in both of its steps. The stored
// source picture must hold the generated heights as greys, and converting that picture must give
// the stored pair byte for byte. The generator as a whole then runs in temporary folders, once
// empty and once with a file in the way.
TEST(SampleLogo, TheCommittedSourcePictureHoldsTheGeneratorsHeights) {
  const tool::Picture source = tool::read_picture(kSampleDir / tool::kSampleSourceName);
  ASSERT_EQ(source.width, 320);
  ASSERT_EQ(source.height, 200);
  const std::vector<std::uint8_t> heights = tool::sample_logo_heights();
  for (std::size_t i = 0; i < heights.size(); ++i) {
    // A height of 90 must be stored as the grey 90, 90, 90.
    ASSERT_EQ(source.pixels[i], tool::pack_rgb(heights[i], heights[i], heights[i])) << "pixel " << i;
  }
}

TEST(SampleLogo, TheCommittedPairIsAFreshConversionOfTheSource) {
  test::TempDir folder;
  tool::convert_logo(
      tool::sample_conversion(kSampleDir / tool::kSampleSourceName, folder.path(), tool::Overwrite::Refuse));
  EXPECT_EQ(folder.read("logo.bin"), file_bytes(kSampleDir / "logo.bin"));
  EXPECT_EQ(folder.read("logo.pal"), file_bytes(kSampleDir / "logo.pal"));
}

TEST(SampleLogo, TheGeneratorWritesAllThreeOrNone) {
  test::TempDir folder;
  tool::write_sample_logo(folder.path(), tool::Overwrite::Refuse);
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"logo.bin", "logo.pal", "sample-source.png"}));
  EXPECT_EQ(folder.read("logo.bin"), file_bytes(kSampleDir / "logo.bin"));
  EXPECT_EQ(folder.read("logo.pal"), file_bytes(kSampleDir / "logo.pal"));

  test::TempDir again;
  again.write("logo.pal", {});
  EXPECT_THROW(tool::write_sample_logo(again.path(), tool::Overwrite::Refuse), tool::ToolError);
  // Neither the other half of the pair nor the source picture may be left behind by the refused
  // run.
  EXPECT_EQ(again.entries(), std::vector<std::string>{"logo.pal"});
}

}  // namespace
}  // namespace relief
