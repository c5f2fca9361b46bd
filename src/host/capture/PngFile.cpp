#include "host/capture/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/capture/HalfWritten.h"

namespace {

// libpng's own handlers print to stderr; the caller names the failure once.
[[noreturn]] void PngError(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Rows of palette indices (with Colours), of grey levels, or of RGB
// triples (Triples). Everything between setjmp and the end lives in the
// caller, so a longjmp out of libpng clobbers nothing.
bool WriteRows(std::FILE* File, int Width, int Height, png_bytep* Rows, const png_color* Colours,
               bool Triples) {
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
  if (!Info || setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    return false;
  }
  png_init_io(Png, File);
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8,
               Triples   ? PNG_COLOR_TYPE_RGB
               : Colours ? PNG_COLOR_TYPE_PALETTE
                         : PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (Colours) png_set_PLTE(Png, Info, Colours, 256);
  png_set_rows(Png, Info, Rows);
  png_write_png(Png, Info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&Png, &Info);
  return true;
}

}  // namespace

// Rows to Path, nothing of it left when it cannot be written whole.
std::string WriteFile(const std::string& Path, int Width, int Height, png_bytep* Rows,
                      const png_color* Colours, bool Triples) {
  std::FILE* File = std::fopen(Path.c_str(), "wb");
  if (!File) return Path + ": " + std::strerror(errno);
  const bool Written = WriteRows(File, Width, Height, Rows, Colours, Triples);
  const bool Closed = std::fclose(File) == 0;
  const std::string Why = !Closed ? std::strerror(errno) : "cannot write the picture";
  if (Closed && Written) return {};
  DiscardHalfWritten(Path);
  return Path + ": " + Why;
}

std::string WritePng(const std::string& Path, int Width, int Height, const U8* Pixels,
                     const PaletteTable* Palette) {
  std::vector<png_color> Colours;
  if (Palette)
    for (std::size_t E = 0; E < 256; ++E)
      Colours.push_back({WidenComponent((*Palette)[E * 3]), WidenComponent((*Palette)[E * 3 + 1]),
                         WidenComponent((*Palette)[E * 3 + 2])});
  std::vector<png_bytep> Rows(static_cast<std::size_t>(Height));
  for (std::size_t Y = 0; Y < Rows.size(); ++Y)
    Rows[Y] = const_cast<png_bytep>(Pixels + Y * static_cast<std::size_t>(Width));
  return WriteFile(Path, Width, Height, Rows.data(), Palette ? Colours.data() : nullptr, false);
}

std::string WritePng(const std::string& Path, const Picture& Shown) {
  if (Shown.Format == PixelFormat::Indexed)
    return WritePng(Path, Shown.Width, Shown.Height, Shown.Pixels, Shown.Palette);
  const auto Width = static_cast<std::size_t>(Shown.Width);
  std::vector<png_byte> Triples(Width * static_cast<std::size_t>(Shown.Height) * 3);
  for (std::size_t K = 0; K * 3 < Triples.size(); ++K) {
    const U32 Colour = Shown.Colours[K];
    Triples[K * 3] = static_cast<png_byte>(Colour >> 16);
    Triples[K * 3 + 1] = static_cast<png_byte>(Colour >> 8);
    Triples[K * 3 + 2] = static_cast<png_byte>(Colour);
  }
  std::vector<png_bytep> Rows(static_cast<std::size_t>(Shown.Height));
  for (std::size_t Y = 0; Y < Rows.size(); ++Y) Rows[Y] = Triples.data() + Y * Width * 3;
  return WriteFile(Path, Shown.Width, Shown.Height, Rows.data(), nullptr, true);
}
