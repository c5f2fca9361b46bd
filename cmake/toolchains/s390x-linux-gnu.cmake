# IBM Z Linux, big-endian, run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(FLYOVER_TRIPLE s390x-linux-gnu)
set(FLYOVER_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
