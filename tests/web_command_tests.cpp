// The web site export: the page and the pair, all or nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/cli/tool_support.h"
#include "tools/commands/web_command.h"

namespace relief::tool {
namespace {

using test::TempDir;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A built page (each file holding its own name) and a logo folder, in one scratch folder.
class WebExport : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(root / "page");
    std::filesystem::create_directory(root / "logo");
    for (const char* name : kPageFiles) write(std::string("page/") + name, name);
    write("logo/logo.bin", "picture");
    write("logo/logo.pal", "palette");
    options.directory = root / "logo";
    options.page = root / "page";
    options.out = root / "site";
  }

  void write(const std::string& name, const std::string& text) { root.write(name, bytes_of(text)); }
  std::string read(const std::string& name) {
    const auto bytes = root.read(name);
    return {bytes.begin(), bytes.end()};
  }
  std::vector<std::string> site_entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root / "site")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir root;
  WebSiteOptions options;
};

TEST_F(WebExport, WritesThePageAndThePair) {
  export_web_site(options);
  EXPECT_EQ(site_entries(), (std::vector<std::string>{"index.html", "logo.bin", "logo.pal", "relief-page.js",
                                                       "relief-page.wasm", "relief.js"}));
  EXPECT_EQ(read("site/relief-page.wasm"), "relief-page.wasm");
  EXPECT_EQ(read("site/logo.bin"), "picture");
  EXPECT_EQ(read("site/logo.pal"), "palette");
  // Nothing is left beside the site.
  EXPECT_EQ(root.entries(), (std::vector<std::string>{"logo", "page", "site"}));
}

TEST_F(WebExport, AFolderWithoutPaletteGivesASiteWithoutOne) {
  std::filesystem::remove(root / "logo/logo.pal");
  export_web_site(options);
  EXPECT_FALSE(std::filesystem::exists(root / "site/logo.pal"));
  EXPECT_TRUE(std::filesystem::exists(root / "site/logo.bin"));
}

TEST_F(WebExport, AnExistingSiteIsKeptUnlessForced) {
  std::filesystem::create_directory(root / "site");
  write("site/old.txt", "old");
  EXPECT_THROW(export_web_site(options), ToolError);
  EXPECT_EQ(site_entries(), std::vector<std::string>{"old.txt"});

  options.overwrite = Overwrite::Replace;
  export_web_site(options);
  EXPECT_EQ(site_entries().size(), 6U);
  EXPECT_FALSE(std::filesystem::exists(root / "site/old.txt"));
  EXPECT_EQ(root.entries(), (std::vector<std::string>{"logo", "page", "site"}));
}

TEST_F(WebExport, FailuresLeaveNothingBehind) {
  struct Case {
    const char* what;
    std::filesystem::path missing;
  };
  for (const Case& c : {Case{"no logo.bin", "logo/logo.bin"}, Case{"no built page", "page/relief-page.wasm"}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(root / c.missing);
    EXPECT_THROW(export_web_site(options), ToolError);
    EXPECT_FALSE(std::filesystem::exists(root / "site"));
    EXPECT_EQ(root.entries(), (std::vector<std::string>{"logo", "page"}));
    write(c.missing.string(), "back");
  }
}

TEST_F(WebExport, AFileInTheWayIsNotReplacedEvenWhenForced) {
  write("site", "a file");
  options.overwrite = Overwrite::Replace;
  EXPECT_THROW(export_web_site(options), ToolError);
  EXPECT_EQ(read("site"), "a file");
}

}  // namespace
}  // namespace relief::tool
