// Prints the number of frames of a GIF file as giflib decodes it; fails on a
// file that giflib rejects, such as one cut short before its trailer.
#include <gif_lib.h>

#include <cstdio>

int main(int Count, char** Arguments) {
  if (Count != 2) {
    std::fprintf(stderr, "usage: gif_frames FILE\n");
    return 2;
  }
  int Status = 0;
  GifFileType* File = DGifOpenFileName(Arguments[1], &Status);
  if (!File) {
    std::fprintf(stderr, "gif_frames: %s: %s\n", Arguments[1], GifErrorString(Status));
    return 1;
  }
  const bool Read = DGifSlurp(File) == GIF_OK;
  if (!Read)
    std::fprintf(stderr, "gif_frames: %s: %s\n", Arguments[1], GifErrorString(File->Error));
  const int Frames = File->ImageCount;
  DGifCloseFile(File, &Status);
  if (!Read) return 1;
  std::printf("%d\n", Frames);
  return 0;
}
