# Cross build for 64-bit ARM Linux with Debian's cross g++ against an arm64
# sysroot (PAGELIFT_SYSROOT, made by scripts/check-arm64). Programs built here
# run under user-mode QEMU, which CTest uses to run the tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(PAGELIFT_SYSROOT "$ENV{PAGELIFT_SYSROOT}" CACHE PATH "arm64 sysroot")
set(CMAKE_SYSROOT ${PAGELIFT_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${PAGELIFT_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L ${PAGELIFT_SYSROOT})

set(ENV{PKG_CONFIG_SYSROOT_DIR} ${PAGELIFT_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR} "${PAGELIFT_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${PAGELIFT_SYSROOT}/usr/share/pkgconfig")
