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

// The file and the error number of its first failed write, kept here:
// libpng's error path calls more of the C library on its way out, which
// may change errno.
struct PngOutput {
  std::FILE* File;
  int WriteError = 0;
};

void PngWrite(png_structp Png, png_bytep Bytes, png_size_t Length) {
  auto* Out = static_cast<PngOutput*>(png_get_io_ptr(Png));
  if (std::fwrite(Bytes, 1, Length, Out->File) == Length) return;
  if (!Out->WriteError) Out->WriteError = errno;
  png_error(Png, "write failed");
}

void PngFlush(png_structp Png) {
  auto* Out = static_cast<PngOutput*>(png_get_io_ptr(Png));
  if (std::fflush(Out->File) == 0) return;
  if (!Out->WriteError) Out->WriteError = errno;
  png_error(Png, "write failed");
}

// Everything between setjmp and the end lives in the caller, so a longjmp
// out of libpng clobbers nothing.
bool WriteRows(PngOutput& Out, int Width, int Height, png_bytep* Rows, const png_color* Colours) {
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
  if (!Info || setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    return false;
  }
  png_set_write_fn(Png, &Out, PngWrite, PngFlush);
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8,
               Colours ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (Colours) png_set_PLTE(Png, Info, Colours, 256);
  png_set_rows(Png, Info, Rows);
  png_write_png(Png, Info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&Png, &Info);
  return true;
}

}  // namespace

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

  std::FILE* File = std::fopen(Path.c_str(), "wb");
  if (!File) return Path + ": " + std::strerror(errno);
  PngOutput Out{File};
  const bool Written =
      WriteRows(Out, Width, Height, Rows.data(), Palette ? Colours.data() : nullptr);
  const bool Closed = std::fclose(File) == 0;
  if (!Closed && !Out.WriteError) Out.WriteError = errno;
  const std::string Why =
      Out.WriteError ? std::strerror(Out.WriteError) : "cannot write the picture";
  if (Closed && Written) return {};
  DiscardHalfWritten(Path);
  return Path + ": " + Why;
}
