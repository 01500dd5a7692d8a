# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# Cross-building for 64-bit Windows with Debian's mingw-w64:
#   cmake -S . -B BUILD -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DREBONDO_SDL_PREFIX=$(tools/sdl12-win64)
# SDL 1.2 is the one tools/sdl12-win64 builds, found through its sdl.pc.
# The posix-thread compiler, since GoogleTest needs std::mutex, which gcc's
# win32-thread one lacks. -static links libgcc, libstdc++ and winpthread in,
# so that the programs import only SDL.dll and Windows' own DLLs (SDL comes
# by the full path of its import library, which -static leaves alone). No
# time stamp goes into the PE headers, so that two builds give the same bytes.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -Wl,--no-insert-timestamp")

# pkg-config sees only the SDL built for Windows.
set(REBONDO_SDL_PREFIX "" CACHE PATH "SDL 1.2 built for Windows (tools/sdl12-win64 prints it)")
if(REBONDO_SDL_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${REBONDO_SDL_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  list(APPEND CMAKE_FIND_ROOT_PATH "${REBONDO_SDL_PREFIX}")
endif()

# Tests and build steps run the Windows programs under Wine, in the project's
# own prefix.
get_filename_component(REBONDO_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${REBONDO_SOURCE_ROOT}/tools/wine-run")
