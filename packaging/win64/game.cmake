# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# rebondo.exe, included by the top-level CMakeLists.txt when building for
# Windows. SDL's start-up glue (SDLmain) is the program's entry: it starts SDL
# with no subsystem, registers SDL_Quit with atexit, sends stdout and stderr
# to stdout.txt and stderr.txt beside the .exe and calls SDL_main; platform/main.cpp
# compiles to nothing here. Debian's sdl.pc names only -lSDL, so mingw32 and
# SDLmain are named here, in the order the linker needs.
# The Explorer icon, rebondo.ico beside this file, is the art generator's,
# committed as data/ is, and held to the generator by the art tests.
set_target_properties(rebondo PROPERTIES WIN32_EXECUTABLE ON)
# Windows finds a program's DLLs beside it.
configure_file("${SDL_PREFIX}/bin/SDL.dll" SDL.dll COPYONLY)
target_link_libraries(rebondo PRIVATE mingw32 "${SDL_LIBDIR}/libSDLmain.a" rebondo_game)
# The linker orders a program's imports by the paths of the import libraries
# it read, so SDL's, given by its full path, would come before Windows' own
# from a tree under /home and after them from one under /work: it is given
# relative to the folder each program is linked in, which sorts first from
# anywhere.
set_target_properties(PkgConfig::SDL PROPERTIES INTERFACE_LINK_LIBRARIES
  "-Wl,$<PATH:RELATIVE_PATH,${SDL_LIBDIR}/libSDL.dll.a,$<TARGET_PROPERTY:BINARY_DIR>>")

enable_language(RC)
set(REBONDO_ICON_FILE "${CMAKE_CURRENT_LIST_DIR}/rebondo.ico")
string(REPLACE "." "," REBONDO_VERSION_COMMAS "${PROJECT_VERSION}.0")
configure_file("${CMAKE_CURRENT_LIST_DIR}/rebondo.rc.in" rebondo.rc @ONLY)
target_sources(rebondo PRIVATE "${CMAKE_BINARY_DIR}/rebondo.rc")
set_source_files_properties("${CMAKE_BINARY_DIR}/rebondo.rc" PROPERTIES OBJECT_DEPENDS "${REBONDO_ICON_FILE}")

# For packaging/make-win64: the players' README (line ends are made
# Windows' there) and the version that names the zip.
rebondo_key_help(text KEY_HELP)
configure_file("${CMAKE_CURRENT_LIST_DIR}/README.txt.in" README.txt @ONLY)
file(WRITE "${CMAKE_BINARY_DIR}/version.txt" "${PROJECT_VERSION}")
