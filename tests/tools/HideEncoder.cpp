// Loaded before FFmpeg's libraries (LD_PRELOAD), hides the encoder that
// FLYOVER_HIDDEN_ENCODER names, as libraries built without it would lack
// it; every other encoder is found as always.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

extern "C" const void* avcodec_find_encoder_by_name(const char* Name) {
  const char* Hidden = std::getenv("FLYOVER_HIDDEN_ENCODER");
  if (Hidden && std::strcmp(Hidden, Name) == 0) return nullptr;
  using Finder = const void* (*)(const char*);
  static const auto Found =
      reinterpret_cast<Finder>(dlsym(RTLD_NEXT, "avcodec_find_encoder_by_name"));
  return Found(Name);
}
