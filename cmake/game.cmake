# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# The game's sources, for every build that makes the game: the desktop and
# Windows builds (the top-level CMakeLists.txt), the browser's (web/), the
# browser tests' native reference (tests/web/native/), the benchmark's
# Windows programs (bench/) and the fuzz target (fuzz/).
#
#   rebondo_game(TARGET SDL [PART...])
#     builds the PARTs of the game into TARGET (a library or a program, made
#     by the caller), in this order, linked with SDL (the SDL 1.2 target, or
#     a library of the game's that brings it), both public:
#       glue   the start-up glue, src/main.cpp
#       game   the game module, src/rebondo.cpp
#       check  the image header check, src/bmp_check.cpp
#       start, options, scale, wraps, events, pad   the desktop
#              executable's options, window (larger, full screen), look at
#              the game's events and gamepads: src/start.cpp (which needs
#              REBONDO_VERSION), src/options.cpp, src/scale.cpp, src/wraps.cpp
#              (the game's video mode and flip sent to scale.cpp),
#              src/events.cpp, src/pad.cpp (events needs scale and pad, and
#              pad needs game)
#     No PART: game and check. A part that stands between the game and SDL
#     brings the linker's --wrap for the calls it takes over (GNU ld or lld):
#       start   SDL_main, the game's entry
#       wraps   SDL_SetVideoMode and SDL_Flip
#       events  SDL_PollEvent
#     so that every program built with it links the same way.
#   rebondo_image(VAR NAME)
#     VAR: the path in the source tree of the game's image NAME (kIconPath,
#     kBallPath...: rebondo.h names them once).
#   rebondo_find_sdl()
#     SDL 1.2 through pkg-config, always the shared library, as the target
#     PkgConfig::SDL (and pkg-config's SDL_* variables).
#   REBONDO_SOURCE_DIR  src/, for the programs that take the game's numbers
#                       from rebondo.h without linking the game
#   REBONDO_TOOLS_DIR   tools/native/, the header-only helpers the native
#                       tools and tests share (the median of frame times,
#                       the floor loop, a key pushed into SDL's queue)
#   rebondo_cxx_defaults(BUILD_TYPE)
#     what every project that builds the game compiles with (the game's, the
#     benchmark's, the browser tests' reference): C++17 without extensions,
#     the warnings, and BUILD_TYPE when none is given.
get_filename_component(REBONDO_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../src" ABSOLUTE)
get_filename_component(REBONDO_TOOLS_DIR "${CMAKE_CURRENT_LIST_DIR}/../tools/native" ABSOLUTE)
include("${CMAKE_CURRENT_LIST_DIR}/key_help.cmake")

macro(rebondo_cxx_defaults build_type)
  set(CMAKE_CXX_STANDARD 17)
  set(CMAKE_CXX_STANDARD_REQUIRED ON)
  set(CMAKE_CXX_EXTENSIONS OFF)
  if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE ${build_type})
  endif()
  if(NOT MSVC)
    add_compile_options(-Wall -Wextra -Wpedantic)
  endif()
endmacro()

# Either SDL 1.2 itself or the SDL2-backed compatibility library that
# replaces it can then serve at run time.
macro(rebondo_find_sdl)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
endmacro()

function(rebondo_image var name)
  file(STRINGS "${REBONDO_SOURCE_DIR}/rebondo.h" line REGEX "^constexpr char ${name}\\[\\] = \"")
  if(NOT line MATCHES "= \"([^\"]+)\"")
    message(FATAL_ERROR "rebondo_image: no ${name} in ${REBONDO_SOURCE_DIR}/rebondo.h")
  endif()
  get_filename_component(path "${REBONDO_SOURCE_DIR}/../${CMAKE_MATCH_1}" ABSOLUTE)
  set(${var} "${path}" PARENT_SCOPE)
endfunction()

function(rebondo_game target sdl)
  set(parts ${ARGN})
  if(NOT parts)
    set(parts game check)
  endif()
  set(glue main.cpp)
  set(game rebondo.cpp)
  set(check bmp_check.cpp)
  set(start start.cpp)
  set(options options.cpp)
  set(scale scale.cpp)
  set(wraps wraps.cpp)
  set(events events.cpp)
  set(pad pad.cpp)
  set(wrapped_by_start SDL_main)
  set(wrapped_by_wraps SDL_SetVideoMode SDL_Flip)
  set(wrapped_by_events SDL_PollEvent)
  foreach(part IN LISTS parts)
    if(NOT part MATCHES "^(glue|game|check|start|options|scale|wraps|events|pad)$")
      message(FATAL_ERROR "rebondo_game(${target}): no part ${part}")
    endif()
    target_sources(${target} PRIVATE "${REBONDO_SOURCE_DIR}/${${part}}")
    foreach(fn IN LISTS wrapped_by_${part})
      target_link_options(${target} PUBLIC -Wl,--wrap=${fn})
    endforeach()
  endforeach()
  target_include_directories(${target} PUBLIC "${REBONDO_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${sdl})
  if("options" IN_LIST parts)
    rebondo_key_help_header()
    target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/generated")
  endif()
endfunction()

# --help's key help (options.cpp) as generated/key_help.h, written again
# when src/key_help.tsv changes.
function(rebondo_key_help_header)
  rebondo_key_help(text help)
  string(REPLACE "\\" "\\\\" help "${help}")
  string(REPLACE "\"" "\\\"" help "${help}")
  string(REGEX REPLACE "\n$" "" help "${help}")
  string(REPLACE "\n" "\\n\"\n    \"" help "${help}")
  string(CONCAT header
         "// Written by cmake/game.cmake from src/key_help.tsv: edit that file.\n"
         "#ifndef REBONDO_KEY_HELP_H\n#define REBONDO_KEY_HELP_H\n\n"
         "static const char kKeyHelp[] =\n    \"${help}\\n\";\n\n#endif\n")
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/key_help.h" CONTENT "${header}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${REBONDO_KEY_HELP_FILE}")
endfunction()
