# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# Runs the generator into OUT_DIR and requires the images it paints to be
# byte for byte those committed in DATA_DIR, and the browser's icons it
# paints (--web) those in WEB_DIR, no more and no fewer; and the Windows icon
# it paints (--icons) to be the committed ICON.
#   cmake -DMAKE_ART=... -DOUT_DIR=... -DDATA_DIR=... -DWEB_DIR=... -DICON=... -P compare_regenerated.cmake
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}/data" "${OUT_DIR}/icons" "${OUT_DIR}/web")
foreach(run "data" "icons;--icons" "web;--web")
  list(POP_FRONT run folder)
  execute_process(COMMAND "${MAKE_ART}" "${OUT_DIR}/${folder}" ${run} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_art ${run} failed: ${status}")
  endif()
endforeach()

set(differ "")
foreach(kept "data;${DATA_DIR}" "web;${WEB_DIR}")
  list(POP_FRONT kept folder)
  file(GLOB painted RELATIVE "${OUT_DIR}/${folder}" "${OUT_DIR}/${folder}/*")
  file(GLOB committed RELATIVE "${kept}" "${kept}/*")
  foreach(name IN LISTS painted committed)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT_DIR}/${folder}/${name}" "${kept}/${name}"
                    RESULT_VARIABLE same OUTPUT_QUIET ERROR_QUIET)
    if(NOT same EQUAL 0)
      list(APPEND differ "${kept}/${name}")
    endif()
  endforeach()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT_DIR}/icons/rebondo.ico" "${ICON}"
                RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  list(APPEND differ "${ICON}")
endif()
list(REMOVE_DUPLICATES differ)
list(JOIN differ ", " differ)
if(differ)
  message(FATAL_ERROR "The generator paints otherwise (or not at all): ${differ}\n"
                      "Repaint with: cmake --build BUILD --target art")
endif()
