# Toolchain for the test suites on another architecture: Debian's cross g++
# for the target, over glibc and libstdc++ as the target's own packages
# install them (libgtest-dev:ARCH and libicu-dev:ARCH beside the build
# machine's: tools/setup.sh suites ARCH). The target's programs run under
# qemu-user, or as they are where the kernel runs them (i386 on amd64).
# The suites test the shipped program of that architecture, which
# cmake/musl-static-pie.cmake builds, or (native-debug) this build's own.
include(${CMAKE_CURRENT_LIST_DIR}/debian-target.cmake)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND P2F_CROSS_NEEDS_EMULATOR)
  message(FATAL_ERROR "glibc cross toolchain: qemu-${P2F_QEMU_PROCESSOR} not found; install the "
                      "Debian package qemu-user-static")
endif()
