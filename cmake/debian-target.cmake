# The target of a build, by Debian's names for it, and the g++ for it; the
# toolchain files of the shipped program and of the test suites for another
# architecture both take them from here.
#
# The target's Debian name: a package build (debian/rules takes in dpkg's
# architecture.mk) gives it in the environment, a cross build too, and so
# do the presets for another architecture; otherwise dpkg-architecture
# says what this machine builds for. Its other facts come from the table of
# architectures, tools/architectures.tsv; dpkg's own names for the target,
# where the environment gives them, must agree with it. Sets P2F_ARCH
# (arm64), P2F_GNU_TYPE (its row's gnu_type), P2F_CROSS and
# P2F_QEMU_PROCESSOR, and CMake's system name, processor and C++ compiler.
# p2f_dpkg_architecture(VARIABLE RESULT [OPTION...]): dpkg's VARIABLE
# (DEB_HOST_ARCH, ...), from the environment where a package build or a
# preset gives it, else from dpkg-architecture with the options given.
function(p2f_dpkg_architecture variable result)
  if(DEFINED ENV{${variable}})
    set(${result} $ENV{${variable}} PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND dpkg-architecture ${ARGN} -q${variable} OUTPUT_VARIABLE answer
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE asked ERROR_QUIET)
  if(NOT asked EQUAL 0)
    message(FATAL_ERROR "toolchain: dpkg-architecture cannot say what to build for; "
                        "install the Debian package dpkg-dev")
  endif()
  set(${result} ${answer} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/architecture-table.cmake)

p2f_dpkg_architecture(DEB_HOST_ARCH P2F_ARCH)
p2f_architecture_row(${P2F_ARCH})
set(P2F_GNU_TYPE ${p2f_row_gnu_type})
set(P2F_QEMU_PROCESSOR ${p2f_row_qemu})
if(DEFINED ENV{DEB_HOST_GNU_TYPE} AND NOT "$ENV{DEB_HOST_GNU_TYPE}" STREQUAL P2F_GNU_TYPE)
  message(FATAL_ERROR "toolchain: dpkg names ${P2F_ARCH}'s GNU type $ENV{DEB_HOST_GNU_TYPE}, "
                      "tools/architectures.tsv ${P2F_GNU_TYPE}")
endif()
string(REGEX REPLACE "-.*" "" p2f_processor ${P2F_GNU_TYPE})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${p2f_processor})

# The machine's own g++ for its own target, else the cross compiler.
p2f_dpkg_architecture(DEB_BUILD_ARCH p2f_build_arch)
if(P2F_ARCH STREQUAL p2f_build_arch)
  set(P2F_CROSS FALSE)
  find_program(P2F_GXX NAMES g++)
else()
  set(P2F_CROSS TRUE)
  find_program(P2F_GXX NAMES ${P2F_GNU_TYPE}-g++)
endif()
if(NOT P2F_GXX)
  message(FATAL_ERROR "toolchain: g++ for ${P2F_GNU_TYPE} not found; install the Debian package "
                      "g++ (for another target: ${p2f_row_cross_package})")
endif()
set(CMAKE_CXX_COMPILER ${P2F_GXX})

# A target that the build machine's kernel cannot run itself runs under
# qemu-user where qemu-user-static is installed: ctest and GoogleTest's
# listing of the tests start test programs through it, and a program that
# a test starts in turn needs the kernel to know the emulator (binfmt_misc:
# tools/emulation.sh). An amd64 kernel runs the programs of the
# architectures that the table tests natively (i386) as they are.
set(P2F_CROSS_NEEDS_EMULATOR ${P2F_CROSS})
if(p2f_build_arch STREQUAL amd64 AND p2f_row_tested STREQUAL native)
  set(P2F_CROSS_NEEDS_EMULATOR FALSE)
endif()
if(P2F_CROSS_NEEDS_EMULATOR)
  # qemu-user-static's name for it, or qemu-user's, whose programs are
  # static from Debian 13 on and the only ones in unstable.
  find_program(P2F_QEMU NAMES qemu-${P2F_QEMU_PROCESSOR}-static qemu-${P2F_QEMU_PROCESSOR})
  if(P2F_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${P2F_QEMU})
  endif()
endif()
