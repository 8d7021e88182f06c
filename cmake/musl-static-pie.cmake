# Toolchain for the shipped program: a static PIE linked against Debian's
# musl, with no C++ run-time library at all. Everything the musl build needs
# is set here, as the starting values of CMake's own flags; the project's
# CMakeLists knows nothing of it.
#
# Why this arrangement:
# - The program's whole life is one start-up, one pass and one write. glibc's
#   static start-up runs many times the instructions of musl's (CPU feature
#   probes that trap to the hypervisor on virtual machines among them: the
#   floors of bench/compare.py give both, by release). musl is MIT-licensed,
#   so the static binary carries no relinking duty.
# - The program uses nothing from the C++ library that is not in its headers
#   (string_view, span, optional), and it throws nothing and asks no type at
#   run time. libc++'s headers work over any C library; libstdc++'s are
#   configured for glibc and do not. So: libc++'s headers before musl's, and
#   no C++ library, libc++abi or libgcc on the link line. Anything the code
#   would need from a run-time shows as an undefined symbol at link time
#   instead of slipping in.
# - The compiler is g++, the one the glibc builds use, with GCC's own
#   freestanding headers (stddef.h, stdarg.h) between libc++'s and musl's;
#   nothing of glibc's is searched.
# - The link takes no start files or libraries of the compiler's (-nostdlib):
#   musl's rcrt1.o (the start-up of a static PIE) and crti.o go in front of
#   the objects and libc.a and crtn.o behind them. lld lays the program out
#   in segments that each start on a page of their own in the file
#   (-z separate-loadable-segments), and keeps the dynamic section read-only
#   (-z rodynamic).
# - Hardened: PIE, -fstack-protector-strong, -fstack-clash-protection, a
#   non-executable stack. On x86-64 the program holds no pointer in its
#   data, so it has no relocations and no RELRO region to seal. On the other
#   architectures musl's own code reaches a dozen of its globals through the
#   GOT, which lld turns into direct addresses on x86-64 only; musl's static
#   start-up writes those few addresses before anything else runs, and it
#   seals no RELRO region (it has no mprotect), so the program claims none
#   there either (-z norelro, below).
# - No unwind tables of the program's own: it throws nothing and never
#   unwinds, and without them its headers and read-only data fit one page
#   fewer, which a start-up pays for (bench/README.md). A build with -g keeps
#   its frame information in the debug sections.
#
# Each piece is looked for where the Debian releases put it; a missing one
# stops the configuration with the package that brings it.
# The target, by Debian's names for it, and the compiler for it.
include(${CMAKE_CURRENT_LIST_DIR}/debian-target.cmake)
find_program(P2F_LLD NAMES ld.lld)
if(NOT P2F_LLD)
  message(FATAL_ERROR "musl toolchain: ld.lld not found; install the Debian package lld")
endif()

# libc++ 19 and later install their headers in /usr/include/c++/v1; older
# releases only below their LLVM version's folder. The newest wins.
file(GLOB p2f_versioned_libcxx LIST_DIRECTORIES true /usr/lib/llvm-*/include/c++/v1)
list(SORT p2f_versioned_libcxx COMPARE NATURAL ORDER DESCENDING)
find_path(P2F_LIBCXX_INCLUDE NAMES span __config_site
          PATHS /usr/include/c++/v1 ${p2f_versioned_libcxx} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT P2F_LIBCXX_INCLUDE)
  message(FATAL_ERROR "musl toolchain: libc++'s headers (span, __config_site) not found in "
                      "/usr/include/c++/v1 or /usr/lib/llvm-*/include/c++/v1; install the Debian "
                      "package libc++-dev (tools/setup.sh run does)")
endif()

# Debian's musl for the target is where its package put it: the folders of
# musl's stdio.h and rcrt1.o in musl-dev's own file list. No rule from the
# target's GNU type gives them: mips64el's folders do not follow its GNU
# type's ABI suffix.
if(P2F_CROSS)
  set(p2f_musl_package musl-dev:${P2F_ARCH})
else()
  set(p2f_musl_package musl-dev)
endif()
execute_process(COMMAND dpkg-query -L musl-dev:${P2F_ARCH} OUTPUT_VARIABLE p2f_musl_files
                RESULT_VARIABLE p2f_musl_listed ERROR_QUIET)
if(NOT p2f_musl_listed EQUAL 0)
  message(FATAL_ERROR "musl toolchain: dpkg-query -L musl-dev:${P2F_ARCH} lists nothing: musl for "
                      "${P2F_ARCH} is not installed; install the Debian package ${p2f_musl_package} "
                      "(tools/setup.sh run does, tools/setup.sh cross ARCH for another target)")
endif()
# p2f_musl_folder(VARIABLE PATTERN FILE WHAT): the folder of FILE that
# musl-dev's file list holds at PATTERN/FILE, in VARIABLE, where FILE is.
function(p2f_musl_folder variable pattern file what)
  string(REPLACE "." "\\." p2f_file_pattern ${file})
  if("\n${p2f_musl_files}" MATCHES "\n(${pattern})/${p2f_file_pattern}\n")
    set(p2f_folder ${CMAKE_MATCH_1})
  endif()
  if(NOT p2f_folder)
    message(FATAL_ERROR "musl toolchain: ${what}: musl-dev:${P2F_ARCH}'s file list "
                        "(dpkg-query -L musl-dev:${P2F_ARCH}) has no ${pattern}/${file}")
  endif()
  find_path(${variable} NAMES ${file} PATHS ${p2f_folder} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${variable})
    message(FATAL_ERROR "musl toolchain: ${what}: ${p2f_folder}/${file}, which musl-dev:${P2F_ARCH}'s "
                        "file list names, is missing; reinstall the Debian package ${p2f_musl_package}")
  endif()
endfunction()
p2f_musl_folder(P2F_MUSL_INCLUDE "/usr/include/[^/\n]+" stdio.h "musl's headers")
p2f_musl_folder(P2F_MUSL_LIB "/usr/lib/[^/\n]+" rcrt1.o "musl's start files and libc.a")
execute_process(COMMAND ${P2F_GXX} -print-file-name=include OUTPUT_VARIABLE P2F_GCC_INCLUDE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS ${P2F_GCC_INCLUDE}/stddef.h)
  message(FATAL_ERROR "musl toolchain: GCC's own headers are missing; install the Debian package g++")
endif()

# libc++ records in its __config_site whether it was built for musl; Debian
# builds it for glibc, and from libc++ 21 on the setting is a 0 that a -D
# cannot override. A __config_site of the build's own stands in front of
# libc++'s, takes it in and says musl. It is written only when its content
# changes, so that configuring again rebuilds nothing.
set(P2F_LIBCXX_OVERLAY ${CMAKE_BINARY_DIR}/libcxx-musl)
file(CONFIGURE OUTPUT ${P2F_LIBCXX_OVERLAY}/__config_site @ONLY CONTENT
     "// Made by cmake/musl-static-pie.cmake: libc++'s settings, for musl.
#include_next <__config_site>
#undef _LIBCPP_HAS_MUSL_LIBC
#define _LIBCPP_HAS_MUSL_LIBC 1
")

string(JOIN " " P2F_MUSL_COMPILE_FLAGS
  -nostdinc -nostdinc++
  -isystem ${P2F_LIBCXX_OVERLAY}
  -isystem ${P2F_LIBCXX_INCLUDE}
  -isystem ${P2F_GCC_INCLUDE}
  -isystem ${P2F_MUSL_INCLUDE}
  -fPIE -fstack-protector-strong -fstack-clash-protection
  -fno-asynchronous-unwind-tables -fno-unwind-tables
  -ffunction-sections -fdata-sections)
set(CMAKE_CXX_FLAGS_INIT "${P2F_MUSL_COMPILE_FLAGS}")
# musl's start files go in front of the objects (the link flags precede
# them), its C library and last start file behind everything (the standard
# libraries end every link line). -pie beside -static-pie changes nothing
# in the link, and lets a scanner of build logs (blhc) see that it makes a
# PIE. -z norelro comes last, after the flags the environment gives (LDFLAGS,
# as dpkg-buildflags sets them, follow these starting values), so that it
# wins over a packager's -z relro: the program has no relocations, so there
# is no RELRO region to make, and lld would otherwise give the empty GOT a
# segment and a page of its own.
#
# Where the release's lld has no target for the architecture (s390x before
# LLVM 18: Debian 12's lld 14), GNU ld links, with each segment's sections
# on pages of their own (-z separate-code); it has no -z rodynamic. On
# ppc64el, musl's start-up faults on a read-only dynamic section, so it is
# left writable there.
set(p2f_linker lld)
if(p2f_processor STREQUAL s390x)
  execute_process(COMMAND ${P2F_LLD} -m elf64_s390 --version RESULT_VARIABLE p2f_lld_lacks_target
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT p2f_lld_lacks_target EQUAL 0)
    set(p2f_linker bfd)
  endif()
endif()
if(p2f_linker STREQUAL bfd)
  set(p2f_layout -z,separate-code)
elseif(p2f_processor STREQUAL powerpc64le)
  set(p2f_layout -z,separate-loadable-segments)
else()
  set(p2f_layout -z,rodynamic,-z,separate-loadable-segments)
endif()
string(JOIN " " P2F_MUSL_LINK_FLAGS
  -fuse-ld=${p2f_linker} -static-pie -pie -nostdlib
  -Wl,-z,noexecstack,${p2f_layout},--gc-sections
  ${P2F_MUSL_LIB}/rcrt1.o ${P2F_MUSL_LIB}/crti.o)
# A cross g++ asks for lld under its target's prefix, which lld does not
# install: a folder of the build's own names it so, and is searched first.
# Its driver also names its C library's dynamic linker in a PIE, which a
# static one must not carry.
if(P2F_CROSS AND p2f_linker STREQUAL bfd)
  string(APPEND P2F_MUSL_LINK_FLAGS " -Wl,--no-dynamic-linker")
elseif(P2F_CROSS)
  set(p2f_lld_folder ${CMAKE_BINARY_DIR}/lld-for-${P2F_GNU_TYPE})
  file(MAKE_DIRECTORY ${p2f_lld_folder})
  file(CREATE_LINK ${P2F_LLD} ${p2f_lld_folder}/${P2F_GNU_TYPE}-ld.lld SYMBOLIC)
  file(CREATE_LINK ${P2F_LLD} ${p2f_lld_folder}/ld.lld SYMBOLIC)
  string(APPEND P2F_MUSL_LINK_FLAGS " -B${p2f_lld_folder}/ -Wl,--no-dynamic-linker")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${P2F_MUSL_LINK_FLAGS}")
# GCC's own run-time helpers follow the C library: musl's malloc, which the
# completion engine takes its memory from, divides, and on 32-bit ARM a
# division is a call into libgcc (__aeabi_uidiv). Only what is called is
# linked: p2f-cli itself takes nothing from it.
execute_process(COMMAND ${P2F_GXX} -print-libgcc-file-name OUTPUT_VARIABLE P2F_LIBGCC
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS ${P2F_LIBGCC})
  message(FATAL_ERROR "musl toolchain: GCC's libgcc.a is missing; install the Debian package g++")
endif()
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT
    "${P2F_MUSL_LIB}/libc.a ${P2F_LIBGCC} ${P2F_MUSL_LIB}/crtn.o -Wl,-z,norelro")

# CMake's own checks of the compiler build a library, not a program: a
# program would need the C library and last start file that only the
# project's links put behind the objects, and the checks only read what the
# compiler made (such as the size of a pointer, which install paths need).
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Nothing from the build machine's own libraries.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH ${P2F_MUSL_LIB})
