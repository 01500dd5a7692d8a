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
#       game          the game module, src/rebondo.cpp
#       check         the image header check, src/bmp_check.cpp
#       glue          the start-up glue of Linux and the browser,
#                     platform/main.cpp
#       entry         the game's entry taken over to read the options,
#                     desktop/entry.cpp (needs REBONDO_VERSION)
#       options       the options, desktop/options.cpp
#       window        the window, larger or full screen, desktop/window.cpp
#       window_hooks  the game's video mode and flip sent to the window,
#                     desktop/window_hooks.cpp
#       poll          the game's polls, seen first, desktop/poll.cpp
#       pad           gamepads as the game's keys, desktop/pad.cpp
#     (poll needs window and pad, and pad needs game). No PART: game and
#     check. A part that takes over some of the game's SDL calls brings the
#     linker's --wrap for them (rebondo_wrap), so that every program built
#     with it links the same way.
#   rebondo_wrap(TARGET SCOPE OWNER)
#     the --wrap=NAME link options (GNU ld or lld) for the calls that OWNER
#     takes over from the game, with SCOPE (PUBLIC, PRIVATE, INTERFACE):
#     every program's list is here, beside the file that defines its
#     __wrap_NAME functions, and wrap_test holds the two together.
#   rebondo_game_facts(INCLUDE_DIR...)
#     writes BUILD/game_facts.json, the game's facts as src/rebondo.h names
#     them (kScreenW, kBallPath...: cmake/game_facts.cpp, built and run as
#     the build is configured, with SDL's headers from INCLUDE_DIRs; under
#     the build's emulator where it cross-compiles, node for the browser and
#     Wine for Windows), and sets REBONDO_GAME_FACTS to its path. The tools,
#     the site, the tests and the benchmark read that file, not the header.
#   rebondo_image(VAR NAME)
#     VAR: the path in the source tree of the game's image NAME (kIconPath,
#     kBallPath...), from game_facts.json.
#   rebondo_find_sdl()
#     SDL 1.2 through pkg-config, always the shared library, as the target
#     PkgConfig::SDL (and pkg-config's SDL_* variables).
#   REBONDO_SOURCE_DIR  src/, the game, for the programs that take the
#                       game's numbers from rebondo.h without linking it
#   REBONDO_DESKTOP_DIR desktop/, the desktop's layer around the game
#   REBONDO_PLATFORM_DIR platform/, what the desktop and the browser both
#                       build: the start-up glue, the changed part of a
#                       frame, the gamepad mapping
#   REBONDO_TOOLS_DIR   tools/native/, the header-only helpers the native
#                       tools and tests share (the median of frame times,
#                       the floor loop, a key pushed into SDL's queue)
#   rebondo_cxx_defaults(BUILD_TYPE)
#     what every project that builds the game compiles with (the game's, the
#     benchmark's, the browser tests' reference): C++17 without extensions,
#     the warnings, and BUILD_TYPE when none is given.
get_filename_component(REBONDO_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../src" ABSOLUTE)
get_filename_component(REBONDO_DESKTOP_DIR "${CMAKE_CURRENT_LIST_DIR}/../desktop" ABSOLUTE)
get_filename_component(REBONDO_PLATFORM_DIR "${CMAKE_CURRENT_LIST_DIR}/../platform" ABSOLUTE)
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

function(rebondo_game_facts)
  set(facts "${CMAKE_BINARY_DIR}/game_facts.json")
  set(written "${CMAKE_BINARY_DIR}/game_facts/written.json")
  file(REMOVE "${written}")
  set(link_options "")
  if(EMSCRIPTEN)
    # Under node as it is (the toolchain's emulator carries an option for
    # threads that Debian's node refuses), on the real file system, the
    # WebAssembly inside the script (node's fetch takes no file path).
    find_program(REBONDO_NODE NAMES node nodejs REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${REBONDO_NODE}")
    set(link_options -sNODERAWFS=1 -sSINGLE_FILE=1)
  endif()
  try_run(ran built "${CMAKE_BINARY_DIR}/game_facts" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/game_facts.cpp"
          CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${REBONDO_SOURCE_DIR};${ARGN}"
          CXX_STANDARD 17 CXX_EXTENSIONS OFF
          COMPILE_OUTPUT_VARIABLE compiled RUN_OUTPUT_VARIABLE said
          LINK_OPTIONS ${link_options}
          ARGS "\"${written}\"")  # one command line: quoted, for a path with spaces
  if(NOT built)
    message(FATAL_ERROR "rebondo_game_facts: cmake/game_facts.cpp does not build:\n${compiled}")
  elseif(NOT ran EQUAL 0 OR NOT EXISTS "${written}")
    message(FATAL_ERROR "rebondo_game_facts: cmake/game_facts.cpp failed (${ran}):\n${said}")
  endif()
  file(READ "${written}" json)
  string(JSON screen_w ERROR_VARIABLE bad GET "${json}" kScreenW)
  if(bad)
    message(FATAL_ERROR "rebondo_game_facts: no JSON in ${written}: ${bad}")
  endif()
  file(CONFIGURE OUTPUT "${facts}" CONTENT "${json}" @ONLY)  # touched only when it changes
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${REBONDO_SOURCE_DIR}/rebondo.h" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/game_facts.cpp")
  set(REBONDO_GAME_FACTS "${facts}" CACHE INTERNAL "The game's facts, game_facts.json")
endfunction()

function(rebondo_image var name)
  file(READ "${REBONDO_GAME_FACTS}" json)
  string(JSON path GET "${json}" ${name})
  get_filename_component(path "${REBONDO_SOURCE_DIR}/../${path}" ABSOLUTE)
  set(${var} "${path}" PARENT_SCOPE)
endfunction()

# The game's SDL calls that each hook file takes over: its __wrap_ functions.
set(REBONDO_WRAPS_entry SDL_main)                             # desktop/entry.cpp
set(REBONDO_WRAPS_window_hooks SDL_SetVideoMode SDL_Flip)     # desktop/window_hooks.cpp
set(REBONDO_WRAPS_poll SDL_PollEvent)                         # desktop/poll.cpp
set(REBONDO_WRAPS_harness SDL_Delay SDL_Flip SDL_UpperBlit SDL_Init SDL_SetVideoMode
    SDL_WM_SetCaption SDL_WM_SetIcon SDL_RWFromFile SDL_LoadBMP_RW SDL_SetColorKey exit)
                                                              # tests/harness.cpp
set(REBONDO_WRAPS_scale_test SDL_UpdateRects SDL_GetVideoInfo)  # tests/scale_test.cpp
set(REBONDO_WRAPS_replay SDL_Flip SDL_Delay)                  # tests/web/native/replay.cpp
set(REBONDO_WRAPS_frame_shim SDL_Flip SDL_Delay SDL_UpperBlit)  # bench/frame_shim.cpp, Windows

function(rebondo_wrap target scope owner)
  if(NOT DEFINED REBONDO_WRAPS_${owner})
    message(FATAL_ERROR "rebondo_wrap(${target}): no wrap list for ${owner}")
  endif()
  foreach(fn IN LISTS REBONDO_WRAPS_${owner})
    target_link_options(${target} ${scope} -Wl,--wrap=${fn})
  endforeach()
endfunction()

function(rebondo_game target sdl)
  set(parts ${ARGN})
  if(NOT parts)
    set(parts game check)
  endif()
  set(game "${REBONDO_SOURCE_DIR}/rebondo.cpp")
  set(check "${REBONDO_SOURCE_DIR}/bmp_check.cpp")
  set(desktop entry options window window_hooks poll pad)
  set(glue "${REBONDO_PLATFORM_DIR}/main.cpp")
  foreach(part IN ITEMS entry options window window_hooks poll pad)
    set(${part} "${REBONDO_DESKTOP_DIR}/${part}.cpp")
  endforeach()
  foreach(part IN LISTS parts)
    if(NOT part MATCHES "^(game|check|glue|entry|options|window|window_hooks|poll|pad)$")
      message(FATAL_ERROR "rebondo_game(${target}): no part ${part}")
    endif()
    target_sources(${target} PRIVATE "${${part}}")
    if(DEFINED REBONDO_WRAPS_${part})
      rebondo_wrap(${target} PUBLIC ${part})
    endif()
    if(part IN_LIST desktop)
      target_include_directories(${target} PUBLIC "${REBONDO_DESKTOP_DIR}" "${REBONDO_PLATFORM_DIR}")
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC "${REBONDO_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${sdl})
  if("options" IN_LIST parts)
    rebondo_key_help_header()
    target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/generated")
  endif()
  if("pad" IN_LIST parts)
    rebondo_pad_map_header()
    target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/generated")
  endif()
endfunction()

# The desktop's pad table (pad.cpp) as generated/pad_map.h, written again
# when platform/pad_map.tsv changes.
function(rebondo_pad_map_header)
  rebondo_pad_map(cpp header)
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/pad_map.h" CONTENT "${header}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${REBONDO_PAD_MAP_FILE}")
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
