# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# Writes the web site afresh (web/CMakeLists.txt runs it):
#   cmake -DSITE=DIR -DPAGE=index.html -DGAME=BUILD/rebondo -DDATA=data -DICONS=DIR -P site.cmake
# gives DIR/index.html, rebondo.js, rebondo.wasm, data/*.bmp and favicon.png,
# the one PNG under ICONS (bmp2png names its folder for the icon's size);
# every file rw-r--r--.
set(mode FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ MESSAGE_NEVER)
file(REMOVE_RECURSE "${SITE}")
file(GLOB images "${DATA}/*.bmp")
file(GLOB_RECURSE png "${ICONS}/*.png")
list(LENGTH png count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "Expected one icon under ${ICONS}, found: ${png}")
endif()
file(INSTALL "${PAGE}" "${GAME}.js" "${GAME}.wasm" DESTINATION "${SITE}" ${mode})
file(INSTALL ${images} DESTINATION "${SITE}/data" ${mode})
file(INSTALL ${png} DESTINATION "${SITE}" RENAME favicon.png ${mode})
