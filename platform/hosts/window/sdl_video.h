// SDL's video subsystem for the length of a run in the window, and what it
// found: a display to open a window on, and whether pictures on it are seen.
#pragma once

#include <string_view>

namespace relief {

class SdlVideo {
 public:
  // Throws WindowError when a video driver the user chose cannot start.
  SdlVideo();
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  // SDL falls back to "offscreen" silently when it finds no display; only a
  // driver the user chose counts as a display then.
  bool has_display() const;
  // The "dummy" driver has no screen: nothing drawn on it could be seen.
  bool shows_pictures() const;

 private:
  static bool driver_chosen();
  static void skip_unreachable_wayland();
  static std::string_view driver();

  bool initialised_ = false;
};

}  // namespace relief
