# The page's builds, set before any floor is defined since they change how
# every object is compiled: the program's exceptions (its run-time error),
# and for the page's threaded build shared memory and atomics in every
# object (FLYOVER_WEB_THREADS), with WebAssembly SIMD beside them
# (FLYOVER_WEB_SIMD). web/build.sh configures one build of each kind.
option(FLYOVER_WEB_THREADS "Build the page with worker threads and shared memory" OFF)
option(FLYOVER_WEB_SIMD "Build the page with WebAssembly SIMD" OFF)
set(FLYOVER_TESTS OFF)
set(FLYOVER_BENCHMARKS OFF)
set(FLYOVER_WINDOW OFF)
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The threaded page's workers beside the program's own thread: the most
# the enhanced picture is drawn on is one more.
set(FLYOVER_WEB_WORKERS 7 CACHE STRING "Worker threads of the threaded page")
if(FLYOVER_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
endif()
# Every browser with WebAssembly SIMD also has the smaller features that came
# before it: conversions from floating point that saturate instead of
# trapping (without them each conversion is a range check and a branch),
# sign extension, and bulk memory (memcpy and memset as one instruction).
if(FLYOVER_WEB_SIMD)
  add_compile_options(-msimd128 -mnontrapping-fptoint -msign-ext -mbulk-memory)
  add_link_options(-mnontrapping-fptoint -msign-ext -mbulk-memory)
endif()
# What the floors link for threads: the flags above say it all.
add_library(Threads::Threads INTERFACE IMPORTED)
