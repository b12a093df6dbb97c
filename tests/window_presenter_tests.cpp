// The window's picture: what the presenter draws from an adapter's frame,
// read back from SDL's software renderer on its "dummy" video driver.
#include "platform/hosts/window/presenter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <vector>

#include "platform/vga/vga_adapter.h"

namespace relief {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000;

// The 8-bit level of a 6-bit one, worked out apart from the code under test.
std::uint32_t eight_bit(std::uint8_t level) { return static_cast<std::uint32_t>(std::lround(level * 255.0 / 63.0)); }

std::uint32_t argb_of(const VgaAdapter& adapter, std::uint8_t index) {
  const std::uint8_t* levels = &adapter.dac()[3 * index];
  return kBlack | eight_bit(levels[0]) << 16 | eight_bit(levels[1]) << 8 | eight_bit(levels[2]);
}

// A mode-13 adapter whose screen and colour registers a test fills.
class AdapterFrame {
 public:
  AdapterFrame() { adapter.set_mode(VideoMode::Graphics320x200); }

  void set_entry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    adapter.outPort(0x3C8, index);
    for (std::uint8_t level : {red, green, blue}) adapter.outPort(0x3C9, level);
  }
  template <typename IndexOf>
  void paint(IndexOf index_of) {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        adapter.store_video_byte(static_cast<std::uint16_t>(y * kScreenWidth + x), index_of(x, y));
      }
    }
  }
  DisplayFrame picture() const { return DisplayFrame(FrameView{1, 0, adapter.mode(), adapter.screen(), adapter.dac()}); }
  std::uint32_t argb_at(int x, int y) const {
    return argb_of(adapter, adapter.screen()[static_cast<std::size_t>(y * kScreenWidth + x)]);
  }

  VirtualClock clock{kPowerOnTime};
  VgaAdapter adapter{clock};
};

class WindowPresenter : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    renderer_.reset();
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }

  SDL_Renderer& open_window(Size size) {
    window_.reset(SDL_CreateWindow("test", 0, 0, size.width, size.height, 0));
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    EXPECT_TRUE(renderer_) << SDL_GetError();
    size_ = size;
    return *renderer_;
  }

  // The window's pixels as 0xAARRGGBB, row by row.
  std::vector<std::uint32_t> read_back() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size_.width * size_.height));
    EXPECT_EQ(SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                   size_.width * 4),
              0)
        << SDL_GetError();
    return pixels;
  }

  Size size_;

 private:
  WindowHandle window_;
  RendererHandle renderer_;
};

TEST_F(WindowPresenter, AtAWholeMultipleTheWindowShowsTheAdaptersFrameExactly) {
  AdapterFrame frame;
  // Every entry differs, and red takes each of the 64 levels.
  for (int i = 0; i < 256; ++i) {
    frame.set_entry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>(i >> 2),
                    static_cast<std::uint8_t>(63 - (i & 63)));
  }
  frame.paint([](int x, int y) { return static_cast<std::uint8_t>(x + 3 * y); });
  Presenter presenter(open_window({640, 400}), {.four_by_three = false, .integer_scale = false});
  presenter.draw(frame.picture());
  const std::vector<std::uint32_t> pixels = read_back();
  int wrong = 0;
  for (int y = 0; y < size_.height && wrong < 5; ++y) {
    for (int x = 0; x < size_.width && wrong < 5; ++x) {
      const std::uint32_t want = frame.argb_at(x / 2, y / 2);
      const std::uint32_t got = pixels[static_cast<std::size_t>(y * size_.width + x)];
      if (got != want) {
        ++wrong;
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << got << " instead of " << want;
      }
    }
  }
}

// Bands ten rows high and 32 columns wide, in four colours: at 4:3 each band
// is 36 window rows high (1.2 times its 30 columns), and its columns stay sharp.
TEST_F(WindowPresenter, AtFourByThreePixelsAreTallerAndTheBarsBlack) {
  AdapterFrame frame;
  frame.set_entry(1, 63, 0, 0);
  frame.set_entry(2, 0, 63, 0);
  frame.set_entry(3, 0, 0, 63);
  frame.set_entry(4, 63, 63, 0);
  const auto index_of = [](int x, int y) { return static_cast<std::uint8_t>(1 + (y / 10) % 2 * 2 + (x / 32) % 2); };
  frame.paint(index_of);
  Presenter presenter(open_window({1000, 720}), {});
  presenter.draw(frame.picture());
  const std::vector<std::uint32_t> pixels = read_back();
  const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * size_.width + x)]; };
  for (int y = 0; y < size_.height; ++y) {
    for (int x : {0, 19, 980, 999}) ASSERT_EQ(at(x, y), kBlack) << "bar at (" << x << ", " << y << ")";
  }
  for (int band = 0; band < 20; ++band) {
    // Away from the band's edges, where the second stage blends two bands.
    for (int y = band * 36 + 2; y < band * 36 + 34; ++y) {
      for (int x = 20; x < 980; ++x) {
        const int column = (x - 20) / 3;
        ASSERT_EQ(at(x, y), frame.argb_at(column, band * 10)) << "(" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(WindowPresenter, ATextScreenIsBlack) {
  Presenter presenter(open_window({320, 240}), {});
  presenter.draw(DisplayFrame{});
  for (std::uint32_t pixel : read_back()) ASSERT_EQ(pixel, kBlack);
}

}  // namespace
}  // namespace relief
