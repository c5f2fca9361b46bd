# What the Debian cross toolchains share: the compiler g++-TRIPLE and its own
# C library, the program's foreign libraries unpacked into FLYOVER_SYSROOT
# (scripts/checks/35-cross.sh puts them there), and the programs run under
# user-mode emulation: the C library's loader from the compiler's tree, the
# libraries from the sysroot. FLYOVER_TRIPLE and FLYOVER_QEMU are set by
# the file of each architecture.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${FLYOVER_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${FLYOVER_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${FLYOVER_TRIPLE})

# Passed on to the compiler checks, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FLYOVER_SYSROOT)
if(NOT FLYOVER_SYSROOT)
  message(FATAL_ERROR "FLYOVER_SYSROOT: the folder with the ${FLYOVER_TRIPLE} libraries is not set")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${FLYOVER_TRIPLE} ${FLYOVER_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR
    ${FLYOVER_QEMU} -L /usr/${FLYOVER_TRIPLE}
    -E LD_LIBRARY_PATH=${FLYOVER_SYSROOT}/lib/${FLYOVER_TRIPLE}:${FLYOVER_SYSROOT}/usr/lib/${FLYOVER_TRIPLE})
