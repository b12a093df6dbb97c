// Colour conversion with lcms2, in a context of its own so that a damaged
// profile's complaints stay with this path.
#include "tools/image/colour_path.h"

#include <lcms2.h>

#include <array>
#include <vector>

namespace relief::tool {

namespace {

// lcms2's layout for each decoder layout, read as the profile's kind of colour.
cmsUInt32Number input_format(SampleLayout layout, cmsColorSpaceSignature space) {
  // The grey choice matters only for the two RGB layouts. The other layouts have one fixed format,
  // because the constructor calls profile_fits() first and drops a profile of any other kind.
  const bool grey_profile = space == cmsSigGrayData;
  switch (layout) {
    case SampleLayout::Grey: return TYPE_GRAY_8;
    // A grey picture expanded to RGB: the profile reads the first sample and skips the others.
    case SampleLayout::Rgb:
      return grey_profile ? (COLORSPACE_SH(PT_GRAY) | EXTRA_SH(2) | CHANNELS_SH(1) | BYTES_SH(1)) : TYPE_RGB_8;
    case SampleLayout::Rgbx:
      // One grey channel and three extras make a step of 4 bytes a pixel, the same as TYPE_RGBA_8.
      // In both cases the fourth byte is passed over and does not affect the colour.
      return grey_profile ? (COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(1)) : TYPE_RGBA_8;
    case SampleLayout::Cmyk: return TYPE_CMYK_8;
    case SampleLayout::InvertedCmyk: return TYPE_CMYK_8_REV;
  }
  return TYPE_RGB_8;
}

// Must hold before input_format() is used. A grey profile suits the RGB layouts because a decoder
// may have expanded grey to three equal samples; the reverse, an RGB profile on one-byte grey
// samples, is refused.
bool profile_fits(SampleLayout layout, cmsColorSpaceSignature space) {
  switch (layout) {
    case SampleLayout::Grey: return space == cmsSigGrayData;
    case SampleLayout::Rgb:
    case SampleLayout::Rgbx: return space == cmsSigRgbData || space == cmsSigGrayData;
    case SampleLayout::Cmyk:
    case SampleLayout::InvertedCmyk: return space == cmsSigCmykData;
  }
  return false;
}

const char* colour_kind(cmsColorSpaceSignature space) {
  switch (space) {
    case cmsSigGrayData: return "grey";
    case cmsSigRgbData: return "RGB";
    case cmsSigCmykData: return "CMYK";
    default: return "another kind of colour";
  }
}

// Nothing is lost by the silence: the constructor sees a failure as a null handle and words its
// own note.
void ignore_lcms_errors(cmsContext, cmsUInt32Number, const char*) {}

// Gives an empty string when the profile has no description, and the note then leaves out the
// quoted name. A description too long for the 128 bytes is cut short.
std::string profile_name(cmsHPROFILE profile) {
  std::array<char, 128> name{};
  if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", name.data(), name.size()) == 0) return "";
  return name.data();
}

// Light left by the ink, dimmed by the light left by the black, rounded down. Ink 55 with black
// 127 gives 200 * 128 / 255 = 100; black 255 gives 0 whatever the ink. The product, at most 65025,
// is worked out in int before narrowing.
std::uint8_t ink_to_light(int ink, int black) { return static_cast<std::uint8_t>((255 - ink) * (255 - black) / 255); }

}  // namespace

struct ColourPath::Lcms {
  cmsContext context = nullptr;
  cmsHTRANSFORM transform = nullptr;
  // The transform lives in the context, so it goes first. The null checks let a half-built object
  // be destroyed when the constructor returns early.
  ~Lcms() {
    if (transform != nullptr) cmsDeleteTransform(transform);
    if (context != nullptr) cmsDeleteContext(context);
  }
};

// lcms_ is set only by the last line, once everything has worked. Each early return leaves it
// null, which is what sends to_srgb() to its plain formulas.
ColourPath::ColourPath(SampleLayout layout, std::span<const std::uint8_t> profile) : layout_(layout) {
  if (profile.empty()) {
    if (layout == SampleLayout::Cmyk || layout == SampleLayout::InvertedCmyk) {
      note_ = "CMYK without a colour profile: inks turned to light by the plain formula";
    }
    return;
  }
  auto lcms = std::make_unique<Lcms>();
  lcms->context = cmsCreateContext(nullptr, nullptr);
  if (lcms->context == nullptr) return;
  // Set before the profile is opened, since parsing it is what may raise complaints.
  cmsSetLogErrorHandlerTHR(lcms->context, ignore_lcms_errors);
  cmsHPROFILE source =
      cmsOpenProfileFromMemTHR(lcms->context, profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  if (source == nullptr) {
    note_ = "its colour profile is damaged and was left out";
    return;
  }
  const cmsColorSpaceSignature space = cmsGetColorSpace(source);
  // Taken now because the source profile is closed before the final note is put together.
  const std::string name = profile_name(source);
  if (!profile_fits(layout, space)) {
    // Lcms does not own the profile handles, so each way out from here closes them itself, while
    // the context still exists.
    cmsCloseProfile(source);
    note_ = std::string("its colour profile is for ") + colour_kind(space) +
            ", not this picture's colours, and was left out";
    return;
  }
  cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(lcms->context);
  // The output format fixes the 3 bytes a pixel that to_srgb() unpacks. A finished transform no
  // longer needs its profiles, so both can be closed straight after.
  lcms->transform = cmsCreateTransformTHR(lcms->context, source, input_format(layout, space), srgb, TYPE_RGB_8,
                                          INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
  cmsCloseProfile(source);
  cmsCloseProfile(srgb);
  if (lcms->transform == nullptr) {
    note_ = "its colour profile cannot be converted and was left out";
    return;
  }
  note_ = "colour profile" + (name.empty() ? std::string() : " '" + name + "'") + " converted to sRGB";
  lcms_ = std::move(lcms);
}

// Defined here because unique_ptr needs the whole of Lcms to delete it, and the header only
// declares that type.
ColourPath::~ColourPath() = default;

void ColourPath::to_srgb(const std::uint8_t* samples, std::size_t count, RgbPixel* out) {
  if (lcms_) {
    // lcms2 writes 3-byte pixels, so they pass through this buffer before being packed into 32
    // bits. Since all samples are converted before the first write to `out`, the two may overlap
    // on this path. The buffer is shared by all calls on the object, so they must not run at the
    // same time.
    converted_.resize(count * 3);
    cmsDoTransform(lcms_->transform, samples, converted_.data(), static_cast<cmsUInt32Number>(count));
    for (std::size_t i = 0; i < count; ++i)
      out[i] = pack_rgb(converted_[3 * i], converted_[3 * i + 1], converted_[3 * i + 2]);
    return;
  }
  switch (layout_) {
    case SampleLayout::Grey:
      for (std::size_t i = 0; i < count; ++i) out[i] = pack_rgb(samples[i], samples[i], samples[i]);
      break;
    case SampleLayout::Rgb:
      // Not fit for working in place: pixels of 4 bytes overtake samples of 3, and out[0] would
      // already cover the red of pixel 1.
      for (std::size_t i = 0; i < count; ++i) out[i] = pack_rgb(samples[3 * i], samples[3 * i + 1], samples[3 * i + 2]);
      break;
    case SampleLayout::Rgbx:
      for (std::size_t i = 0; i < count; ++i) out[i] = pack_rgb(samples[4 * i], samples[4 * i + 1], samples[4 * i + 2]);
      break;
    case SampleLayout::Cmyk:
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = samples + 4 * i;
        out[i] = pack_rgb(ink_to_light(s[0], s[3]), ink_to_light(s[1], s[3]), ink_to_light(s[2], s[3]));
      }
      break;
    case SampleLayout::InvertedCmyk:
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = samples + 4 * i;
        // Subtracting from 255 restores the ink amounts that ink_to_light() expects. Stored values
        // 200 and 128 become ink 55 and black 127, and so light 100.
        out[i] = pack_rgb(ink_to_light(255 - s[0], 255 - s[3]), ink_to_light(255 - s[1], 255 - s[3]),
                          ink_to_light(255 - s[2], 255 - s[3]));
      }
      break;
  }
}

}  // namespace relief::tool
