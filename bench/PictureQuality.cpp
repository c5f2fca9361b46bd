// The enhanced picture's figures for two PNG files of one scene: a picture
// and a reference drawn a whole number of times larger (box-filtered down
// to compare).
#include "enhanced/PictureQuality.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Decodes through libpng's simplified API into one 0xAARRGGBB word a pixel. W and H are set only
// on success, but Colours may already have been resized when the read fails.
bool Read(const char* Path, std::vector<U32>& Colours, int& W, int& H) {
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Image, Path)) return false;
  Image.format = PNG_FORMAT_ARGB;
  // The size is in bytes, and this format takes four a pixel.
  Colours.resize(PNG_IMAGE_SIZE(Image) / 4);
  std::vector<png_byte> Bytes(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, Bytes.data(), 0, nullptr)) return false;
  // The bytes lie in memory as A, R, G, B; shifting them together gives the same word on either
  // byte order: FF 12 34 56 becomes 0xFF123456.
  for (std::size_t K = 0; K < Colours.size(); ++K)
    Colours[K] = U32{Bytes[K * 4]} << 24 | U32{Bytes[K * 4 + 1]} << 16 |
                 U32{Bytes[K * 4 + 2]} << 8 | Bytes[K * 4 + 3];
  W = static_cast<int>(Image.width);
  H = static_cast<int>(Image.height);
  return true;
}

}  // namespace

int main(int Count, char** Arguments) {
  if (Count != 3) {
    std::fprintf(stderr, "usage: flyover_picture_quality PICTURE.png REFERENCE.png\n");
    return 2;
  }
  std::vector<U32> Picture, Reference;
  int W = 0, H = 0, RW = 0, RH = 0;
  for (int K = 1; K <= 2; ++K)
    if (!Read(Arguments[K], K == 1 ? Picture : Reference, K == 1 ? W : RW, K == 1 ? H : RH)) {
      std::fprintf(stderr, "flyover_picture_quality: %s: not a PNG that can be read\n",
                   Arguments[K]);
      return 1;
    }
  // W is tested first, so the remainder never divides by zero. One factor must fit both sides: 320
  // x 200 against 1280 x 800 gives 4, and 4 * 200 is 800.
  if (W == 0 || RW % W != 0 || RH != RW / W * H) {
    std::fprintf(stderr, "flyover_picture_quality: the reference is not a whole multiple\n");
    return 1;
  }
  const PictureQuality Q = QualityOf(Picture, Reference, W, H, RW / W);
  std::printf("edge error %.2f over %d pixels, sky jumps %.3f, %zu colours\n", Q.EdgeError,
              Q.EdgePixels, Q.SkyJumps, Q.ColourCount);
  return 0;
}
