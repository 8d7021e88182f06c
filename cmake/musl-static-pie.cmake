# Toolchain for the shipped program: a static PIE linked against Debian's
# musl, with no C++ runtime library at all.
#
# Why this arrangement:
# - The program's whole life is one start-up, one pass and one write. glibc's
#   static start-up runs some 40,000 instructions (CPU feature probes that trap
#   to the hypervisor on virtual machines among them); musl's runs a few
#   hundred. musl is MIT-licensed, so the static binary carries no relinking
#   duty.
# - The program uses nothing from the C++ library that is not in its headers
#   (string_view, span, optional), and it throws nothing and asks no type at
#   run time. libc++'s headers (libc++-14-dev) work over any C library;
#   libstdc++'s are configured for glibc and do not. So: libc++'s headers
#   before musl's, and no C++ library, libc++abi or libgcc on the link line.
#   Anything the code would need from a runtime shows as an undefined symbol
#   at link time instead of slipping in.
# - The compiler is g++, the one the glibc builds use: clang 14 compiles the
#   token pass into 47 instructions per option token where g++ 12 needs 40
#   (bench/compare.py). GCC's own freestanding headers (stddef.h, stdarg.h)
#   stand between libc++'s and musl's; nothing of glibc's is searched.
# - The link is written out in full (-nostdlib): musl's rcrt1.o (the start-up
#   of a static PIE, which relocates the program itself), crti.o, the objects,
#   libc.a, crtn.o. lld lays the program out in four segments, each starting
#   on a page of its own in the file (-z separate-loadable-segments): headers,
#   relocations and read-only data; code; RELRO; data. It keeps the dynamic
#   section read-only (-z rodynamic), which spares start-up a fault in the
#   RELRO page before the relocations are written.
# - Hardened as Debian builds its binaries: PIE, -fstack-protector-strong,
#   -fstack-clash-protection, RELRO and BIND_NOW, a non-executable stack.
#   musl's static start-up does not apply RELRO itself; the program does,
#   right after start (app/relro.cpp).
#
# Needs: g++, lld, libc++-14-dev, musl-dev (Debian 12 packages).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(P2F_GXX NAMES g++-12 g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${P2F_GXX})

set(P2F_MUSL_LIB /usr/lib/x86_64-linux-musl CACHE PATH "musl's crt objects and libc.a")
set(P2F_MUSL_INCLUDE /usr/include/x86_64-linux-musl CACHE PATH "musl's headers")
set(P2F_LIBCXX_INCLUDE /usr/lib/llvm-14/include/c++/v1 CACHE PATH "libc++'s headers")
foreach(required ${P2F_MUSL_LIB}/rcrt1.o ${P2F_MUSL_LIB}/libc.a ${P2F_MUSL_INCLUDE}/stdio.h
        ${P2F_LIBCXX_INCLUDE}/span)
  if(NOT EXISTS ${required})
    message(FATAL_ERROR "musl toolchain: ${required} is missing; install musl-tools, "
                        "libc++-14-dev and lld (tools/setup.sh run does)")
  endif()
endforeach()
execute_process(COMMAND ${P2F_GXX} -print-file-name=include OUTPUT_VARIABLE P2F_GCC_INCLUDE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# Tells the project which C library it builds for.
set(P2F_LIBC musl CACHE STRING "The C library the program is linked with" FORCE)

string(JOIN " " P2F_MUSL_COMPILE_FLAGS
  -nostdinc -nostdinc++
  -isystem ${P2F_LIBCXX_INCLUDE}
  -isystem ${P2F_GCC_INCLUDE}
  -isystem ${P2F_MUSL_INCLUDE}
  -D_LIBCPP_HAS_MUSL_LIBC
  -fPIE -fstack-protector-strong -fstack-clash-protection
  -ffunction-sections -fdata-sections)
set(CMAKE_CXX_FLAGS_INIT "${P2F_MUSL_COMPILE_FLAGS}")
string(JOIN "," P2F_MUSL_LINKER_OPTIONS
  -z,relro -z,now -z,noexecstack -z,rodynamic -z,separate-loadable-segments --gc-sections)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -static-pie -nostdlib -Wl,${P2F_MUSL_LINKER_OPTIONS}")

# The whole link line, in the order musl's start-up needs. Compile flags stay
# off it: they do nothing there.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> ${P2F_MUSL_LIB}/rcrt1.o ${P2F_MUSL_LIB}/crti.o <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${P2F_MUSL_LIB}/libc.a ${P2F_MUSL_LIB}/crtn.o")

# Nothing from the build machine's own libraries.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH ${P2F_MUSL_LIB})
