// relief-test-profile NAME [2]: an ICC profile made by lcms2 (ICC 4, or 2 as
// older software writes them), on standard output,
// for the page's tests to put into the pictures they make: the kinds of
// profile that photos and drawings carry.
//   display-p3  Display P3's primaries and sRGB's curve (phones' photos)
//   adobe-rgb   Adobe RGB (1998)'s primaries and its gamma 563/256
//   grey-gamma  grey with gamma 2.2 (a scanner's or a grey photo's)
//   srgb        lcms2's own sRGB, which changes nothing
#include <lcms2.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A matrix-and-curve RGB profile of `primaries` under D65, each channel through `curve`.
cmsHPROFILE rgb_profile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(curve);
  return profile;
}

cmsHPROFILE profile_named(const char* name) {
  if (std::strcmp(name, "display-p3") == 0) {
    // sRGB's curve: gamma 2.4 above a linear toe.
    const cmsFloat64Number srgb_curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return rgb_profile({{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}},
                       cmsBuildParametricToneCurve(nullptr, 4, srgb_curve));
  }
  if (std::strcmp(name, "adobe-rgb") == 0) {
    return rgb_profile({{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}}, cmsBuildGamma(nullptr, 563.0 / 256));
  }
  if (std::strcmp(name, "grey-gamma") == 0) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return profile;
  }
  if (std::strcmp(name, "srgb") == 0) return cmsCreate_sRGBProfile();
  return nullptr;
}

const char* description_of(const char* name) {
  if (std::strcmp(name, "display-p3") == 0) return "Display P3";
  if (std::strcmp(name, "adobe-rgb") == 0) return "Adobe RGB (1998) compatible";
  if (std::strcmp(name, "grey-gamma") == 0) return "Grey gamma 2.2";
  return "sRGB built-in";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "2") != 0)) {
    std::fputs("usage: relief-test-profile display-p3|adobe-rgb|grey-gamma|srgb [2]\n", stderr);
    return 2;
  }
  cmsHPROFILE profile = profile_named(argv[1]);
  if (profile == nullptr) {
    std::fprintf(stderr, "relief-test-profile: no profile '%s'\n", argv[1]);
    return 2;
  }
  cmsMLU* description = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(description, "en", "US", description_of(argv[1]));
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
  cmsMLUfree(description);
  if (argc == 3) cmsSetProfileVersion(profile, 2.1);
  cmsUInt32Number size = 0;
  std::vector<unsigned char> bytes;
  if (cmsSaveProfileToMem(profile, nullptr, &size)) {
    bytes.resize(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
  }
  cmsCloseProfile(profile);
  if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    std::fputs("relief-test-profile: the profile could not be written\n", stderr);
    return 1;
  }
  return 0;
}
