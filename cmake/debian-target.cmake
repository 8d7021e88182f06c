# The target of a build, by Debian's names for it, and the g++ for it; the
# toolchain files of the shipped program and of the test suites for another
# architecture both take them from here.
#
# A package build (debian/rules takes in dpkg's architecture.mk) gives the
# names in the environment, a cross build too, and so do the presets for
# another architecture; otherwise dpkg-architecture says what this machine
# builds for. Sets P2F_MULTIARCH (aarch64-linux-gnu), P2F_GNU_TYPE
# (aarch64-linux-gnu, i686-linux-gnu, arm-linux-gnueabihf), P2F_ARCH (arm64)
# and P2F_CROSS, and CMake's system name, processor and C++ compiler.
function(p2f_ask_dpkg_architecture variable result)
  execute_process(COMMAND dpkg-architecture ${ARGN} -qDEB_HOST_${variable} OUTPUT_VARIABLE answer
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE asked ERROR_QUIET)
  if(NOT asked EQUAL 0)
    message(FATAL_ERROR "toolchain: dpkg-architecture cannot say what to build for; "
                        "install the Debian package dpkg-dev")
  endif()
  set(${result} ${answer} PARENT_SCOPE)
endfunction()

if(DEFINED ENV{DEB_HOST_MULTIARCH} AND DEFINED ENV{DEB_HOST_GNU_TYPE})
  set(P2F_MULTIARCH $ENV{DEB_HOST_MULTIARCH})
  set(P2F_GNU_TYPE $ENV{DEB_HOST_GNU_TYPE})
else()
  p2f_ask_dpkg_architecture(MULTIARCH P2F_MULTIARCH)
  p2f_ask_dpkg_architecture(GNU_TYPE P2F_GNU_TYPE)
endif()
if(DEFINED ENV{DEB_HOST_ARCH})
  set(P2F_ARCH $ENV{DEB_HOST_ARCH})
else()
  p2f_ask_dpkg_architecture(ARCH P2F_ARCH -t${P2F_GNU_TYPE})
endif()
string(REGEX REPLACE "-.*" "" p2f_processor ${P2F_GNU_TYPE})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${p2f_processor})

# The machine's own g++ for its own target, else the cross compiler.
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_GNU_TYPE OUTPUT_VARIABLE p2f_build_type
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(P2F_GNU_TYPE STREQUAL p2f_build_type)
  set(P2F_CROSS FALSE)
  find_program(P2F_GXX NAMES g++)
else()
  set(P2F_CROSS TRUE)
  find_program(P2F_GXX NAMES ${P2F_GNU_TYPE}-g++)
endif()
if(NOT P2F_GXX)
  message(FATAL_ERROR "toolchain: g++ for ${P2F_GNU_TYPE} not found; install the Debian package "
                      "g++ (for another target: crossbuild-essential-${P2F_ARCH})")
endif()
set(CMAKE_CXX_COMPILER ${P2F_GXX})

# A target that the build machine's kernel cannot run itself runs under
# qemu-user where qemu-user-static is installed: ctest and GoogleTest's
# listing of the tests start test programs through it, and a program that
# a test starts in turn needs the kernel to know the emulator (binfmt_misc:
# tools/emulation.sh). i386 programs run on an amd64 kernel as they are.
set(P2F_CROSS_NEEDS_EMULATOR ${P2F_CROSS})
if(p2f_build_type MATCHES "^x86_64-" AND P2F_GNU_TYPE MATCHES "^i686-")
  set(P2F_CROSS_NEEDS_EMULATOR FALSE)
endif()
if(P2F_CROSS_NEEDS_EMULATOR)
  # qemu names some processors its own way.
  set(P2F_QEMU_PROCESSOR ${p2f_processor})
  if(p2f_processor STREQUAL powerpc64le)
    set(P2F_QEMU_PROCESSOR ppc64le)
  endif()
  # qemu-user-static's name for it, or qemu-user's, whose programs are
  # static from Debian 13 on and the only ones in unstable.
  find_program(P2F_QEMU NAMES qemu-${P2F_QEMU_PROCESSOR}-static qemu-${P2F_QEMU_PROCESSOR})
  if(P2F_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${P2F_QEMU})
  endif()
endif()
