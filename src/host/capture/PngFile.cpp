/*
 * Reads map pictures from PNG files and writes pictures out as PNG, both through libpng. A read
 * checks the signature, then streams decoded rows through a buffer into a MapPicture; a write
 * builds an array of row pointers, encodes from it and deletes the file if that fails. A libpng
 * error jumps back to the setjmp in the function that created the libpng structs, so the vectors
 * and strings are owned by callers outside the jump. Results travel as strings, empty for success.
 */
#include "host/capture/PngFile.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/capture/HalfWritten.h"

namespace {

// libpng's own handlers print to stderr; the caller names the failure once.
[[noreturn]] void PngError(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }
// Warnings are dropped, so a file libpng can still decode is accepted without a word.
void PngWarning(png_structp, png_const_charp) {}

// Rows of palette indices (with Colours), of grey levels, or of RGB
// triples (Triples). Everything between setjmp and the end lives in the
// caller, so a longjmp out of libpng clobbers nothing.
bool WriteRows(std::FILE* File, int Width, int Height, png_bytep* Rows, const png_color* Colours,
               bool Triples) {
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
  // The order matters: without Info, which is also null when Png is, the jump buffer is never
  // touched. Png and Info don't change after setjmp, so their values still hold when a longjmp
  // lands here.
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
  // Colours must point at 256 entries, however few the pixels use.
  if (Colours) png_set_PLTE(Png, Info, Colours, 256);
  // Only the pointers are stored; the pixels must stay alive until png_write_png returns.
  png_set_rows(Png, Info, Rows);
  png_write_png(Png, Info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&Png, &Info);
  return true;
}

// One row as libpng delivered it (8 or 16 bits a sample, 1 or 3 samples a
// pixel) into the picture's row Y.
void KeepRow(const png_byte* Row, int Y, int Channels, bool Wide, bool Heights, bool Indexed,
             MapPicture& Picture) {
  const std::size_t W = static_cast<std::size_t>(Picture.Width);
  const std::size_t Start = static_cast<std::size_t>(Y) * W;
  // PNG stores 16-bit samples high byte first. An 8-bit sample is multiplied by 257 to span the
  // same range: 255 becomes 65535, 128 becomes 32896.
  auto Sample = [Row, Wide](std::size_t K) -> U32 {
    return Wide ? static_cast<U32>(Row[2 * K] << 8 | Row[2 * K + 1]) : Row[K] * 257u;
  };
  for (std::size_t X = 0; X < W; ++X) {
    const std::size_t K = X * static_cast<std::size_t>(Channels);
    if (Heights) {
      Picture.Levels[Start + X] = Channels == 1
                                      ? static_cast<U16>(Sample(K))
                                      : LuminanceOf(Sample(K), Sample(K + 1), Sample(K + 2));
    } else if (Indexed) {
      // An indexed row has one byte a pixel, so X alone addresses it.
      Picture.Indices[Start + X] = Row[X];
      for (std::size_t C = 0; C < 3; ++C)
        Picture.Rgb[(Start + X) * 3 + C] = Picture.Palette[Row[X] * 3u + C];
    } else {
      // A grey sample is repeated for red, green and blue.
      for (std::size_t C = 0; C < 3; ++C)
        Picture.Rgb[(Start + X) * 3 + C] = Row[K + (Channels == 1 ? 0 : C)];
    }
  }
}

// The whole read between setjmp and its end; it holds no object of its
// own, so that a longjmp out of libpng skips no destructor.
bool ReadRows(png_structp Png, png_infop Info, bool Heights, MapPicture& Picture,
              std::vector<png_byte>& Rows, std::string& Why) {
  png_read_info(Png, Info);
  const png_uint_32 W = png_get_image_width(Png, Info), H = png_get_image_height(Png, Info);
  // Checked before anything is sized from W and H, so a header claiming a huge picture costs no
  // memory.
  Why = MapSizeProblem(W, H);
  if (!Why.empty()) return false;
  const int Type = png_get_color_type(Png, Info);
  const bool Indexed = Type == PNG_COLOR_TYPE_PALETTE && !Heights;
  // Heights need real colours to take a luminance from, so the palette is expanded and its indices
  // aren't kept.
  if (Type == PNG_COLOR_TYPE_PALETTE && Heights) png_set_palette_to_rgb(Png);
  if (Indexed) {
    png_colorp Colours = nullptr;
    int Entries = 0;
    png_get_PLTE(Png, Info, &Colours, &Entries);
    // Filled to 256 entries whatever the file holds: a pixel index past its palette reads black,
    // and the highest byte read is 255 * 3 + 2 = 767.
    Picture.Palette.assign(256 * 3, 0);
    for (int E = 0; E < Entries; ++E) {
      Picture.Palette[static_cast<std::size_t>(E) * 3] = Colours[E].red;
      Picture.Palette[static_cast<std::size_t>(E) * 3 + 1] = Colours[E].green;
      Picture.Palette[static_cast<std::size_t>(E) * 3 + 2] = Colours[E].blue;
    }
  }
  // Gives indices below 8 bits a byte each without scaling them, which KeepRow relies on.
  png_set_packing(Png);
  // Unlike packing, this scales the value: a 4-bit 5 becomes 85.
  if (Type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(Png);
  if (Type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(Png);
  // Heights keep their 16 bits; colours are stored in 8.
  if (!Heights) png_set_strip_16(Png);
  // Has to precede png_read_update_info; it returns 1 for a picture that isn't interlaced.
  const int Passes = png_set_interlace_handling(Png);
  // From here on channels, depth and row size describe the transformed rows, not those in the
  // file.
  png_read_update_info(Png, Info);
  const int Channels = png_get_channels(Png, Info);
  const bool Wide = png_get_bit_depth(Png, Info) == 16;
  const std::size_t RowBytes = png_get_rowbytes(Png, Info);

  Picture.Width = static_cast<int>(W);
  Picture.Height = static_cast<int>(H);
  const std::size_t Pixels = static_cast<std::size_t>(W) * H;
  if (Heights) Picture.Levels.resize(Pixels);
  if (!Heights) Picture.Rgb.resize(Pixels * 3);
  if (Indexed) Picture.Indices.resize(Pixels);
  // An interlaced picture is whole only after its last pass; any other is
  // read a row at a time.
  Rows.resize(Passes > 1 ? RowBytes * H : RowBytes);
  for (int Pass = 0; Pass < Passes; ++Pass)
    for (png_uint_32 Y = 0; Y < H; ++Y) {
      // Each pass fills in more pixels of the same row, so an interlaced row must keep its own
      // place in the buffer between passes.
      png_bytep Row = Rows.data() + (Passes > 1 ? RowBytes * Y : 0);
      png_read_row(Png, Row, nullptr);
      if (Pass == Passes - 1)
        KeepRow(Row, static_cast<int>(Y), Channels, Wide, Heights, Indexed, Picture);
    }
  // Reads on to the end of the file, so damage after the last row still fails the read.
  png_read_end(Png, nullptr);
  return true;
}

// A path that cannot be examined counts as no folder, leaving fopen to report the reason.
bool IsFolder(const std::string& Path) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// Rows to Path, nothing of it left when it cannot be written whole.
std::string WriteFile(const std::string& Path, int Width, int Height, png_bytep* Rows,
                      const png_color* Colours, bool Triples) {
  std::FILE* File = std::fopen(Path.c_str(), "wb");
  if (!File) return Path + ": " + std::strerror(errno);
  const bool Written = WriteRows(File, Width, Height, Rows, Colours, Triples);
  // Closing flushes buffered bytes, so a full disk may show only here; a file that fails to close
  // counts as not written.
  const bool Closed = std::fclose(File) == 0;
  const std::string Why = !Closed ? std::strerror(errno) : "cannot write the picture";
  if (Closed && Written) return {};
  DiscardHalfWritten(Path);
  return Path + ": " + Why;
}

}  // namespace

std::string ReadMapPng(const std::string& Path, bool Heights, MapPicture& Picture) {
  if (IsFolder(Path)) return "is a directory, not a PNG file";
  std::FILE* File = std::fopen(Path.c_str(), "rb");
  if (!File) return std::strerror(errno);
  png_byte Signature[8] = {};
  const std::size_t Read = std::fread(Signature, 1, sizeof Signature, File);
  if (Read != sizeof Signature || png_sig_cmp(Signature, 0, sizeof Signature) != 0) {
    // Asked before fclose, after which File may no longer be used.
    const bool Failed = std::ferror(File) != 0;
    std::fclose(File);
    return Failed ? "cannot be read" : "is not a PNG file";
  }
  std::string Why;
  std::vector<png_byte> Rows;
  png_structp Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
  // Volatile because it changes after setjmp; it turns true only if ReadRows returns true, so a
  // jump leaves it false.
  volatile bool Whole = false;
  if (Info && !setjmp(png_jmpbuf(Png))) {
    png_init_io(Png, File);
    // The signature is already consumed; libpng must not look for it again.
    png_set_sig_bytes(Png, sizeof Signature);
    Whole = ReadRows(Png, Info, Heights, Picture, Rows, Why);
  } else if (Info) {
    Why = std::ferror(File) ? "cannot be read" : "is a truncated or damaged PNG file";
  }
  png_destroy_read_struct(&Png, &Info, nullptr);
  std::fclose(File);
  if (!Whole) {
    // Rows may have been stored before the failure; the caller gets an empty picture, not part of
    // one.
    Picture = {};
    // Still empty when libpng's structs could not be created.
    if (Why.empty()) Why = "cannot be read";
  }
  return Whole ? std::string() : Why;
}

std::string WritePng(const std::string& Path, int Width, int Height, const U8* Pixels,
                     const PaletteTable* Palette) {
  std::vector<png_color> Colours;
  if (Palette)
    for (std::size_t E = 0; E < 256; ++E)
      Colours.push_back({WidenComponent((*Palette)[E * 3]), WidenComponent((*Palette)[E * 3 + 1]),
                         WidenComponent((*Palette)[E * 3 + 2])});
  std::vector<png_bytep> Rows(static_cast<std::size_t>(Height));
  // Rows point straight into Pixels, with no gap between rows: at Width 320, row 2 starts at byte
  // 640. The cast only meets libpng's signature; writing doesn't alter the pixels.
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
    // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x00FF8040 gives FF, 80, 40,
    // and the top byte is dropped.
    const U32 Colour = Shown.Colours[K];
    Triples[K * 3] = static_cast<png_byte>(Colour >> 16);
    Triples[K * 3 + 1] = static_cast<png_byte>(Colour >> 8);
    Triples[K * 3 + 2] = static_cast<png_byte>(Colour);
  }
  std::vector<png_bytep> Rows(static_cast<std::size_t>(Shown.Height));
  for (std::size_t Y = 0; Y < Rows.size(); ++Y) Rows[Y] = Triples.data() + Y * Width * 3;
  return WriteFile(Path, Shown.Width, Shown.Height, Rows.data(), nullptr, true);
}
