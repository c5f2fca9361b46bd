# Sourced by the checks: the AddressSanitizer and UndefinedBehaviorSanitizer
# build in build/sanitize (clang), where any report ends the process with a
# failure.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# sanitizer_build [TARGET...]: configures once, then builds TARGETs (all when
# none is named).
sanitizer_build() {
  CC=clang CXX=clang++ cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFLYOVER_SANITIZE=ON -DFLYOVER_BENCHMARKS=OFF >/dev/null
  local targets=()
  (($#)) && targets=(--target "$@")
  cmake --build build/sanitize -j "$(nproc)" "${targets[@]}" >/dev/null
}
