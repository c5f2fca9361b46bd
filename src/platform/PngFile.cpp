/*
 * Writes 8-bit pixels as a PNG, through a palette or as grey levels, and returns an empty string
 * on success or a message that begins with the path.
 */
#include "platform/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

std::string WritePng(const std::string& Path, int Width, int Height, const U8* Pixels,
                     const PaletteTable* Palette) {
  std::FILE* File = std::fopen(Path.c_str(), "wb");
  if (!File) return Path + ": " + std::strerror(errno);
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
  if (!Info) {
    png_destroy_write_struct(&Png, nullptr);
    std::fclose(File);
    return Path + ": out of memory";
  }
  // Both vectors stand before setjmp: a libpng error jumps back there, and the jump must not skip
  // destructors of objects made after it.
  std::vector<png_color> Colours;
  std::vector<png_bytep> Rows(static_cast<std::size_t>(Height));
  if (setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    std::fclose(File);
    return Path + ": cannot write the picture";
  }
  png_init_io(Png, File);
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8,
               Palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (Palette) {
    for (std::size_t E = 0; E < 256; ++E)
      Colours.push_back({WidenComponent((*Palette)[E * 3]), WidenComponent((*Palette)[E * 3 + 1]),
                         WidenComponent((*Palette)[E * 3 + 2])});
    png_set_PLTE(Png, Info, Colours.data(), 256);
  }
  // The rows point into the caller's pixels without a copy; the cast is there because libpng's row
  // pointers are not const.
  for (std::size_t Y = 0; Y < Rows.size(); ++Y)
    Rows[Y] = const_cast<png_bytep>(Pixels + Y * static_cast<std::size_t>(Width));
  png_set_rows(Png, Info, Rows.data());
  png_write_png(Png, Info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&Png, &Info);
  // Buffered bytes may be written only at the close, so a full disk can first show here.
  if (std::fclose(File) != 0) return Path + ": " + std::strerror(errno);
  return {};
}
