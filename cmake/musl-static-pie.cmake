# Toolchain for the shipped program: a static PIE linked against Debian's
# musl, with no C++ run-time library at all. Everything the musl build needs
# is set here, as the starting values of CMake's own flags; the project's
# CMakeLists knows nothing of it.
#
# Why this arrangement:
# - The program's whole life is one start-up, one pass and one write. glibc's
#   static start-up runs some 40,000 instructions (CPU feature probes that trap
#   to the hypervisor on virtual machines among them); musl's runs about a
#   thousand. musl is MIT-licensed, so the static binary carries no relinking
#   duty.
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
#   non-executable stack. The program holds no pointer in its data, so it
#   has no relocations and no RELRO region to seal.
# - No unwind tables of the program's own: it throws nothing and never
#   unwinds, and without them its headers and read-only data fit one page
#   fewer, which a start-up pays for (bench/README.md). A build with -g keeps
#   its frame information in the debug sections.
#
# Each piece is looked for where the Debian releases put it; a missing one
# stops the configuration with the package that brings it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(P2F_GXX NAMES g++)
find_program(P2F_LLD NAMES ld.lld)
if(NOT P2F_GXX)
  message(FATAL_ERROR "musl toolchain: g++ not found; install the Debian package g++")
endif()
if(NOT P2F_LLD)
  message(FATAL_ERROR "musl toolchain: ld.lld not found; install the Debian package lld")
endif()
set(CMAKE_CXX_COMPILER ${P2F_GXX})

# libc++ 19 and later install their headers in /usr/include/c++/v1; older
# releases only below their LLVM version's folder. The newest wins.
file(GLOB p2f_versioned_libcxx LIST_DIRECTORIES true /usr/lib/llvm-*/include/c++/v1)
list(SORT p2f_versioned_libcxx COMPARE NATURAL ORDER DESCENDING)
find_path(P2F_LIBCXX_INCLUDE NAMES span __config_site
          PATHS /usr/include/c++/v1 ${p2f_versioned_libcxx} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(P2F_MUSL_INCLUDE NAMES stdio.h PATHS /usr/include/x86_64-linux-musl /usr/lib/musl/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(P2F_MUSL_LIB NAMES rcrt1.o PATHS /usr/lib/x86_64-linux-musl /usr/lib/musl/lib
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
function(p2f_require variable what package)
  if(NOT ${variable})
    message(FATAL_ERROR "musl toolchain: ${what} not found; install the Debian package ${package} "
                        "(tools/setup.sh run does)")
  endif()
endfunction()
p2f_require(P2F_LIBCXX_INCLUDE "libc++'s headers" libc++-dev)
p2f_require(P2F_MUSL_INCLUDE "musl's headers" musl-dev)
p2f_require(P2F_MUSL_LIB "musl's start files and libc.a" musl-dev)
execute_process(COMMAND ${P2F_GXX} -print-file-name=include OUTPUT_VARIABLE P2F_GCC_INCLUDE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS ${P2F_GCC_INCLUDE}/stddef.h)
  message(FATAL_ERROR "musl toolchain: GCC's own headers are missing; install the Debian package g++")
endif()

# libc++ records in its __config_site whether it was built for musl; Debian
# builds it for glibc, and from libc++ 21 on the setting is a 0 that a -D
# cannot override. A __config_site of the build's own stands in front of
# libc++'s, takes it in and says musl.
set(P2F_LIBCXX_OVERLAY ${CMAKE_BINARY_DIR}/libcxx-musl)
file(WRITE ${P2F_LIBCXX_OVERLAY}/__config_site
     "// Made by cmake/musl-static-pie.cmake: libc++'s settings, for musl.\n"
     "#include_next <__config_site>\n"
     "#undef _LIBCPP_HAS_MUSL_LIBC\n"
     "#define _LIBCPP_HAS_MUSL_LIBC 1\n")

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
string(JOIN " " P2F_MUSL_LINK_FLAGS
  -fuse-ld=lld -static-pie -pie -nostdlib
  -Wl,-z,noexecstack,-z,rodynamic,-z,separate-loadable-segments,--gc-sections
  ${P2F_MUSL_LIB}/rcrt1.o ${P2F_MUSL_LIB}/crti.o)
set(CMAKE_EXE_LINKER_FLAGS_INIT "${P2F_MUSL_LINK_FLAGS}")
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT
    "${P2F_MUSL_LIB}/libc.a ${P2F_MUSL_LIB}/crtn.o -Wl,-z,norelro")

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
