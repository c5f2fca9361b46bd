# 64-bit ARM Linux, run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(FLYOVER_TRIPLE aarch64-linux-gnu)
set(FLYOVER_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
