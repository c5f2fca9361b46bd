// OKLab, the colour space in which distances follow how far apart colours
// look, in floating point straight from its definition: the nearest
// palette entry of a pixel of a map picture is the nearest in it.
#pragma once

#include <cmath>

struct OkLab {
  double L, A, B;
};

// An sRGB component, 0 to 255, in linear light.
inline double LinearLight(double Component) {
  const double C = Component / 255.0;
  return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
}

// The colour of red, green and blue in linear light.
inline OkLab OkLabOfLinear(double R, double G, double B) {
  const double L = std::cbrt(0.4122214708 * R + 0.5363325363 * G + 0.0514459929 * B);
  const double M = std::cbrt(0.2119034982 * R + 0.6806995451 * G + 0.1073969566 * B);
  const double S = std::cbrt(0.0883024619 * R + 0.2817188376 * G + 0.6299787005 * B);
  return {0.2104542553 * L + 0.7936177850 * M - 0.0040720468 * S,
          1.9779984951 * L - 2.4285922050 * M + 0.4505937099 * S,
          0.0259040371 * L + 0.7827717662 * M - 0.8086757660 * S};
}

// The colour of sRGB components, 0 to 255.
inline OkLab OkLabOf(double Red, double Green, double Blue) {
  return OkLabOfLinear(LinearLight(Red), LinearLight(Green), LinearLight(Blue));
}
