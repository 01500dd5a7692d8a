# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# Runs the generator into OUT_DIR and requires its files to be byte for byte
# the ones committed in DATA_DIR, no more and no fewer.
#   cmake -DMAKE_ART=... -DOUT_DIR=... -DDATA_DIR=... [-DMODE=--web] -P compare_regenerated.cmake
file(REMOVE_RECURSE ${OUT_DIR})
file(MAKE_DIRECTORY ${OUT_DIR})
execute_process(COMMAND ${MAKE_ART} ${OUT_DIR} ${MODE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_art failed: ${status}")
endif()

file(GLOB painted RELATIVE ${OUT_DIR} ${OUT_DIR}/*)
file(GLOB committed RELATIVE ${DATA_DIR} ${DATA_DIR}/*)
list(SORT painted)
list(SORT committed)
if(NOT painted STREQUAL committed)
  message(FATAL_ERROR "${DATA_DIR} holds ${committed}; the generator paints ${painted}")
endif()
set(differ "")
foreach(name ${painted})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                          ${OUT_DIR}/${name} ${DATA_DIR}/${name}
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differ ${name})
  endif()
endforeach()
if(differ)
  message(FATAL_ERROR "${DATA_DIR} differs from the generator's output: ${differ}\n"
                      "Repaint with: cmake --build BUILD --target art")
endif()
