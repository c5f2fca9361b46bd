# The page: the core, the enhanced picture, the emulated PC and of the hosts
# the web backend, with the two capture pieces it uses (the trace line and
# a CRC-32 without zlib). Writes flyover.js and flyover.wasm (the threaded
# build flyover-threads.*, with its worker script; the one-thread build
# with WebAssembly SIMD flyover-simd.*).
if(FLYOVER_WEB_THREADS)
  set(FLYOVER_WEB_NAME flyover-threads)
elseif(FLYOVER_WEB_SIMD)
  set(FLYOVER_WEB_NAME flyover-simd)
else()
  set(FLYOVER_WEB_NAME flyover)
endif()
add_executable(flyover_web
  src/host/CommandLine.cpp
  src/host/EnhancedPictures.cpp
  src/host/Fly.cpp
  src/host/LoadedMaps.cpp
  src/host/WebMain.cpp
  src/host/capture/TraceLine.cpp
  src/host/capture/WebCrc.cpp
  src/host/web/Page.cpp
  src/host/web/PictureBudget.cpp
  src/host/web/WebKeys.cpp
  src/host/web/WebMachine.cpp
)
target_link_libraries(flyover_web PRIVATE flyover_core flyover_enhanced flyover_common)
target_compile_options(flyover_web PRIVATE ${FLYOVER_WARNINGS})
set_target_properties(flyover_web PROPERTIES OUTPUT_NAME ${FLYOVER_WEB_NAME} SUFFIX .js)
# Asyncify lets the program wait for the browser (display refreshes, a
# keystroke) in the middle of its frame loop and go on where it stopped.
# The memory grows with the enhanced picture and the maps a visitor gives
# the page, up to what a 32-bit module can address.
target_link_options(flyover_web PRIVATE
  -sASYNCIFY -sMODULARIZE -sEXPORT_NAME=createFlyover -sSTRICT -sEXPORTED_RUNTIME_METHODS=[]
  -sINCOMING_MODULE_JS_API=arguments,print,printErr,onAbort,onRuntimeInitialized,locateFile
  -sALLOW_MEMORY_GROWTH -sMAXIMUM_MEMORY=2GB
  --pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/bridge.js)
if(FLYOVER_WEB_THREADS)
  # The workers are started with the page, since a thread started later
  # begins only once the program gives the browser control, which a
  # picture waiting for its workers never does.
  # The page reads the memory only to copy a picture out: growing shared
  # memory costs it nothing worth a warning.
  target_link_options(flyover_web PRIVATE -sENVIRONMENT=web,worker
                      -sPTHREAD_POOL_SIZE=${FLYOVER_WEB_WORKERS} -Wno-pthreads-mem-growth)
  math(EXPR FLYOVER_WEB_MOST_THREADS "${FLYOVER_WEB_WORKERS} + 1")
else()
  target_link_options(flyover_web PRIVATE -sENVIRONMENT=web)
  set(FLYOVER_WEB_MOST_THREADS 1)
endif()
target_compile_definitions(flyover_web PRIVATE FLYOVER_WEB_MOST_THREADS=${FLYOVER_WEB_MOST_THREADS})
set_property(TARGET flyover_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/bridge.js)
