// The web site export: the page and the pair, all or nothing, as a folder or
// as one file with everything inline.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/memory_image.h"
#include "tests/support/temp_dir.h"
#include "tools/base/tool_errors.h"
#include "tools/commands/web_command.h"

namespace relief::tool {
namespace {

using test::TempDir;

// Runs the web export on a scratch folder and reads back what it wrote, printed or refused. The
// fixture lays out a built page and a logo pair that export without error; a test then spoils an
// input or changes an option, calls export_web_site and compares the result. Listing the scratch
// folder's top level shows both the output and any staging left beside it. An output path ending
// in .html gives one file, whose packed blocks the helpers below unpack again, and the other paths
// give a folder.
std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A memory image the intro loads: a header and its seven bytes of data.
const std::vector<std::uint8_t> kPicture = encode_memory_image(0xA000, 0, bytes_of("picture"));

// A built page (each file holding its own name) and a logo folder, in one scratch folder.
class WebExport : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture and calls this before each test, so none sees another's files.
  // The output path is only named here, not created, which makes a first export the starting case.
  void SetUp() override {
    std::filesystem::create_directory(root / "page");
    std::filesystem::create_directory(root / "logo");
    for (const char* name : kPageFiles) write(std::string("page/") + name, name);
    for (const char* name : kMakerFiles) write(std::string("page/") + name, name);
    root.write("logo/logo.bin", kPicture);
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
  // Lists the top level only, so a folder shows as its bare name. The path is fixed to "site" and
  // does not follow options.out.
  std::vector<std::string> site_entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root / "site")) {
      names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir root;
  // One object serves all exports of a test, so a changed option stays in force until the test
  // sets it again.
  WebSiteOptions options;
};

TEST_F(WebExport, WritesThePageAndThePair) {
  export_web_site(options);
  // The whole list is compared, so a file too many fails as well as a missing one. It must be
  // written in sorted order.
  EXPECT_EQ(site_entries(),
            (std::vector<std::string>{kSiteMarker, "index.html", "logo.bin", "logo.pal", "maker-worker.js", "maker.js",
                                      "relief-maker.js", "relief-maker.wasm", "relief-page.js", "relief-page.wasm",
                                      "relief.js"}));
  EXPECT_EQ(read("site/relief-page.wasm"), "relief-page.wasm");
  EXPECT_EQ(read("site/relief-maker.wasm"), "relief-maker.wasm");
  EXPECT_EQ(root.read("site/logo.bin"), kPicture);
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

TEST_F(WebExport, AnExistingSiteIsKeptUnlessForcedAndNoOtherFolderIsEverReplaced) {
  export_web_site(options);
  write("site/robots.txt", "the user's");
  std::filesystem::create_directories(root / "site/photos");
  write("site/photos/p.jpg", "the user's too");
  write("site/other.html", "another page");
  // Without force the export throws, though the folder is a site that this command wrote itself.
  EXPECT_THROW(export_web_site(options), ToolError);
  EXPECT_TRUE(std::filesystem::exists(root / "site/robots.txt"));

  // Forced, the site's own files are replaced (a palette that is gone goes) and what the user added is named.
  write("site/logo.bin", "an older site's picture");
  std::filesystem::remove(root / "logo/logo.pal");
  options.overwrite = Overwrite::Replace;
  ::testing::internal::CaptureStderr();
  export_web_site(options);
  const std::string said = ::testing::internal::GetCapturedStderr();
  // logo.pal is missing from this list because its source was removed, while other.html, photos
  // and robots.txt outlive the replacement.
  EXPECT_EQ(site_entries(),
            (std::vector<std::string>{kSiteMarker, "index.html", "logo.bin", "maker-worker.js", "maker.js",
                                      "other.html", "photos", "relief-maker.js", "relief-maker.wasm",
                                      "relief-page.js", "relief-page.wasm", "relief.js", "robots.txt"}));
  EXPECT_EQ(root.read("site/logo.bin"), kPicture);
  EXPECT_EQ(read("site/photos/p.jpg"), "the user's too");
  // The message names the top level only, in sorted order and with a slash after a folder: photos/
  // stands for photos/p.jpg too.
  EXPECT_NE(said.find("kept in " + (root / "site").string() +
                      " what this command did not write there: other.html, photos/, robots.txt\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(root.entries(), (std::vector<std::string>{"logo", "page", "site"})) << "no staging left";

  // An empty folder, just made for it, takes the site without --force.
  options.overwrite = Overwrite::Refuse;
  std::filesystem::create_directory(root / "empty");
  options.out = root / "empty";
  export_web_site(options);
  EXPECT_TRUE(std::filesystem::exists(root / "empty/index.html"));
  // Force is switched on again so that the refusal below cannot come from the overwrite option.
  options.overwrite = Overwrite::Replace;

  // A folder this command did not write (a home folder) stays, forced or not.
  std::filesystem::create_directories(root / "home/sub");
  write("home/notes.txt", "mine");
  write("home/sub/s.txt", "mine too");
  options.out = root / "home";
  // A try block instead of EXPECT_THROW, because the text of the error is checked too. The
  // ADD_FAILURE after the call catches an export that returns normally.
  try {
    export_web_site(options);
    ADD_FAILURE() << "replaced a folder that is no site";
  } catch (const ToolError& error) {
    EXPECT_NE(std::string(error.what()).find("is not a folder that this command wrote"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(read("home/notes.txt"), "mine");
  EXPECT_EQ(read("home/sub/s.txt"), "mine too");
  // Neither the successful exports nor the refused one may leave a staging folder here.
  EXPECT_EQ(root.entries(), (std::vector<std::string>{"empty", "home", "logo", "page", "site"}));
}

TEST_F(WebExport, RefusesAPairTheIntroWouldRefuseOrNoPageShouldShipBeforeWritingAnything) {
  // The make function spoils the pair in one way, and message is a piece of the error text that
  // must follow.
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string message;
  };
  // The functions below hold these two paths by reference, so both must live until the loop is
  // over.
  const std::filesystem::path bin = root / "logo/logo.bin";
  const std::filesystem::path pal = root / "logo/logo.pal";
  // The two huge files are made by setting a size, so no data of that length is built in memory.
  // The 65,000-byte picture is a well-formed image and is refused for its length alone, being over
  // 64,402.
  const Case cases[] = {
      {"a logo.bin that is no memory image", [this] { write("logo/logo.bin", "not a memory image"); },
       "run-time error 54"},
      {"a logo.bin short of its length",
       [this] { root.write("logo/logo.bin", std::span(kPicture).first(kPicture.size() - 1)); }, "run-time error 54"},
      {"a huge logo.bin", [&bin] { std::filesystem::resize_file(bin, 3'000'000'000); }, "no page should ship it"},
      {"a logo.bin whose header says 65,000 bytes",
       [this] { root.write("logo/logo.bin", encode_memory_image(0xA000, 0, std::vector<std::uint8_t>(65000))); },
       "its header says 65,000 bytes, more than the intro's 64,402-byte picture buffer holds, so the intro stops with "
       "run-time error 54 (\"Bad file mode\")"},
      {"a PNG named logo.bin", [this] { write("logo/logo.bin", "\x89PNG\r\n\x1a\n and the rest"); },
       "this is a PNG picture: make a logo of it with relief-tool convert"},
      {"an empty logo.bin", [this] { write("logo/logo.bin", ""); }, "run-time error 54"},
      {"a DOS disk's LOGO.BIN", [&bin] { std::filesystem::rename(bin, bin.parent_path() / "LOGO.BIN"); },
       "no logo.bin in '" + (root / "logo").string() +
           "': found LOGO.BIN: names are case-sensitive here; rename it to logo.bin"},
      {"a huge logo.pal", [&pal] { std::filesystem::resize_file(pal, 70'000); }, "no page should ship it"},
      {"a FIFO logo.pal",
       [&pal] {
         // mkfifo fails on a name that exists, so the regular file goes first.
         std::filesystem::remove(pal);
         // A failed assertion leaves only this function, not the test. Opening a FIFO for reading
         // normally waits for a writer, and none comes here, so the export has to refuse it
         // without waiting.
         ASSERT_EQ(mkfifo(pal.c_str(), 0644), 0);
       },
       "run-time error 75"},
      {"a folder logo.pal",
       [&pal] {
         // A folder cannot be created over a file of the same name.
         std::filesystem::remove(pal);
         std::filesystem::create_directory(pal);
       },
       "run-time error 75"},
      {"a FIFO logo.bin",
       [&bin] {
         std::filesystem::remove(bin);
         ASSERT_EQ(mkfifo(bin.c_str(), 0644), 0);
       },
       "run-time error 75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the good pair that SetUp or the end of the previous pass left.
    c.make();
    try {
      export_web_site(options);
      ADD_FAILURE() << "exported";
    } catch (const ToolError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // No site and no staging folder: the refusal came before any output was left.
    EXPECT_EQ(root.entries(), (std::vector<std::string>{"logo", "page"}));
    // By now the path may be a file, a FIFO, a folder or nothing; remove_all copes with each of
    // them.
    std::filesystem::remove_all(bin);
    std::filesystem::remove_all(pal);
    // The renaming case leaves this name behind, and it must not be there for the cases that
    // follow.
    std::filesystem::remove_all(root / "logo/LOGO.BIN");
    root.write("logo/logo.bin", kPicture);
    write("logo/logo.pal", "palette");
  }
}

// The intro plays a pair with an empty logo.pal (every colour black): so does the page.
TEST_F(WebExport, ShipsAnEmptyPaletteAsTheIntroPlaysIt) {
  // Present but empty is not the same as absent: a missing palette gives a site without logo.pal,
  // an empty one is shipped with no bytes.
  write("logo/logo.pal", "");
  export_web_site(options);
  EXPECT_EQ(read("site/logo.pal"), "");
}

TEST_F(WebExport, FailuresLeaveNothingBehind) {
  struct Case {
    const char* what;
    // Relative to the scratch folder.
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
  // Force is on, so the refusal comes from what stands at the path: a plain file where a folder is
  // to go.
  options.overwrite = Overwrite::Replace;
  EXPECT_THROW(export_web_site(options), ToolError);
  EXPECT_EQ(read("site"), "a file");
}

// The places of a built page's index.html that a kiosk page and one file change.
constexpr const char* kIndexWithHooks =
    "<html><body>\n<script src=\"relief-page.js\"></script>\n<script src=\"relief.js\"></script>\n</body></html>";

// Collects six bits per digit and puts out a byte whenever eight or more are waiting. For "TQ==",
// T is 19 and Q is 16, so group is 19 * 64 + 16 = 1232 with 12 bits; 1232 >> 4 is 77, the letter
// M. The four bits left over are dropped at the "=". The text may hold base64 digits only, which
// the pattern in inline_file sees to.
std::vector<std::uint8_t> from_base64(std::string_view text) {
  static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  std::uint32_t group = 0;
  int bits = 0;
  for (char digit : text) {
    if (digit == '=') break;
    group = (group << 6) | static_cast<std::uint32_t>(kDigits.find(digit));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Bits already put out stay in group above the new byte, and the cast cuts them off.
      bytes.push_back(static_cast<std::uint8_t>(group >> bits));
    }
  }
  return bytes;
}

// The size is an upper limit, not the exact length: data that unpacks to more makes uncompress
// fail, and so the check.
std::string inflated(const std::vector<std::uint8_t>& packed, std::size_t size) {
  std::string bytes(size, '\0');
  // Goes in as the room available and comes back as the number of bytes unpacked, to which the
  // string is then cut.
  uLongf length = size;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length, packed.data(), packed.size()), Z_OK);
  bytes.resize(length);
  return bytes;
}

// The file `name` as the one-file page carries it.
std::string inline_file(const std::string& html, const std::string& name, std::size_t size) {
  std::smatch found;
  // The group takes base64 characters only, so a block with anything else in it, even a line
  // break, counts as not inline.
  const std::regex block("<script type=\"application/octet-stream\" data-file=\"" + name + "\">([A-Za-z0-9+/=]*)</script>");
  if (!std::regex_search(html, found, block)) return "(not inline)";
  // The decoder gets a view of a temporary string, which lives until this whole expression is
  // done.
  return inflated(from_base64(found[1].str()), size);
}

TEST_F(WebExport, OneFileHoldsThePageItsScriptsTheWasmAndThePair) {
  write("page/index.html", kIndexWithHooks);
  // Deflated and in base64, of every length modulo 3.
  write("page/relief-page.wasm", std::string(1000, 'w') + "asm");
  options.out = root / "intro.html";
  export_web_site(options);
  // One new entry only: the one-file form makes no folder beside it.
  EXPECT_EQ(root.entries(), (std::vector<std::string>{"intro.html", "logo", "page"}));
  const std::string html = read("intro.html");
  // 2000 is just ample room; the file itself has 1,003 bytes.
  EXPECT_EQ(inline_file(html, "relief-page.wasm", 2000), std::string(1000, 'w') + "asm");
  EXPECT_EQ(inline_file(html, "logo.bin", 2000), std::string(kPicture.begin(), kPicture.end()));
  EXPECT_EQ(inline_file(html, "logo.pal", 2000), "palette");
  // The script tags of the index are replaced by the scripts' own text, which in this fixture is
  // the file's name.
  EXPECT_NE(html.find("<script>\nrelief-page.js\n</script>"), std::string::npos);
  EXPECT_NE(html.find("<script>\nrelief.js\n</script>"), std::string::npos);
  // With no src left, no script tag points to a file outside the page.
  EXPECT_EQ(html.find("src="), std::string::npos);
  EXPECT_NE(html.find("<body>"), std::string::npos);
}

TEST_F(WebExport, TheOneFilesAddressIsOneABrowserOpens) {
  write("page/index.html", kIndexWithHooks);
  // In an address a bare # would start the fragment and a bare ? the query, so both must be
  // escaped, as must the space and the percent sign in the file's name.
  std::filesystem::create_directory(root / "my logos #1?");
  options.out = root / "my logos #1?" / "intro 100%.html";
  ::testing::internal::CaptureStderr();
  export_web_site(options);
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The space becomes %20, # becomes %23, ? becomes %3F and % becomes %25, while the slashes
  // between folders stay. The scratch folder's own path is expected unchanged.
  EXPECT_NE(said.find("(file://" + root.path().string() + "/my%20logos%20%231%3F/intro%20100%25.html)"),
            std::string::npos)
      << said;
  // The site's server command can be pasted as it is shown.
  options.out = root / "my logos #1?" / "it's here";
  ::testing::internal::CaptureStderr();
  // This path does not end in .html, so a folder is written and the hint is a server command
  // instead of a file address.
  export_web_site(options);
  const std::string served = ::testing::internal::GetCapturedStderr();
  // A single quote cannot stand inside a single-quoted shell word, so the quoting is closed, an
  // escaped quote is added and the quoting opens again: it's turns into it'\''s.
  EXPECT_NE(served.find("python3 -m http.server -d '" + root.path().string() + "/my logos #1?/it'\\''s here', then"),
            std::string::npos)
      << served;
}

TEST_F(WebExport, AKioskPageIsMarkedForThePageScript) {
  write("page/index.html", kIndexWithHooks);
  options.kiosk = true;
  // A visitor's page has no maker, and needs none built.
  for (const char* name : kMakerFiles) std::filesystem::remove(root / "page" / name);
  export_web_site(options);
  // The position must be 6, right after the html tag, so the plain body tag was changed in place;
  // a tag not found would give npos and fail too.
  EXPECT_EQ(read("site/index.html").find("<body class=\"kiosk\">"), std::string("<html>").size());
  for (const char* name : kMakerFiles) EXPECT_FALSE(std::filesystem::exists(root / "site" / name)) << name;
  // The kiosk option is still set and the maker files are still gone, so the one-file form is
  // tried under the same conditions.
  options.out = root / "kiosk.html";
  export_web_site(options);
  EXPECT_NE(read("kiosk.html").find("<body class=\"kiosk\">"), std::string::npos);
}

// A title is the page's text, never its markup: in the site and in the one file.
TEST_F(WebExport, TheTitleIsEscapedIntoThePage) {
  // substr(6) drops the leading html tag of the shared index, since the new text before it already
  // brings one.
  write("page/index.html", "<html><head><title>Relief</title></head>" + std::string(kIndexWithHooks).substr(6));
  // Holds the five characters that are escaped: ampersand, apostrophe, both angle brackets and the
  // double quote.
  options.title = "Tom & Jerry's <script>alert(\"x\")</script>";
  // Each character is escaped once: an ampersand made by an escape must not be escaped again, or
  // &lt; would turn into &amp;lt;.
  const std::string escaped = "<title>Tom &amp; Jerry&#39;s &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</title>";
  export_web_site(options);
  EXPECT_NE(read("site/index.html").find(escaped), std::string::npos) << read("site/index.html");
  options.out = root / "titled.html";
  export_web_site(options);
  const std::string html = read("titled.html");
  EXPECT_NE(html.find(escaped), std::string::npos);
  // The inlined scripts start with a line break after their tag, so this text could only come from
  // the title.
  EXPECT_EQ(html.find("<script>alert"), std::string::npos);
  // An empty title leaves the one that the page was built with.
  options.title.clear();
  options.out = root / "plain.html";
  export_web_site(options);
  EXPECT_NE(read("plain.html").find("<title>Relief</title>"), std::string::npos);
}

TEST_F(WebExport, APageItCannotInlineIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* what;
    const char* file;
    const char* text;
  };
  // The first index lacks the script tags that the export replaces. The other two hold text with a
  // meaning to the HTML parser even inside a script: the closing tag ends it at once, and a
  // comment opener can change where it ends.
  for (const Case& c : {Case{"a page of another make", "page/index.html", "<html><body></body></html>"},
                        Case{"a script the parser would end early", "page/relief.js", "x = '</script>';"},
                        Case{"a script with a comment opener", "page/relief-page.js", "if (a <!--b) {}"}}) {
    SCOPED_TRACE(c.what);
    // All three files are put back on each pass and the case's own text is written last, so only
    // one of them is bad at a time.
    write("page/index.html", kIndexWithHooks);
    write("page/relief.js", "relief.js");
    write("page/relief-page.js", "relief-page.js");
    write(c.file, c.text);
    options.out = root / "intro.html";
    EXPECT_THROW(export_web_site(options), ToolError);
    EXPECT_EQ(root.entries(), (std::vector<std::string>{"logo", "page"}));
  }
}

TEST_F(WebExport, AnExistingFileIsKeptUnlessForcedAndAFolderAlways) {
  write("page/index.html", kIndexWithHooks);
  options.out = root / "intro.html";
  write("intro.html", "old");
  // Overwriting is still off here, so the old text has to survive the refusal.
  EXPECT_THROW(export_web_site(options), ToolError);
  EXPECT_EQ(read("intro.html"), "old");
  options.overwrite = Overwrite::Replace;
  export_web_site(options);
  EXPECT_NE(read("intro.html"), "old");

  // Force is still on from the step above, and yet a folder at the output path is not replaced by
  // a file.
  options.out = root / "folder.html";
  std::filesystem::create_directory(root / "folder.html");
  EXPECT_THROW(export_web_site(options), ToolError);
  EXPECT_TRUE(std::filesystem::is_directory(root / "folder.html"));
}

}  // namespace
}  // namespace relief::tool
