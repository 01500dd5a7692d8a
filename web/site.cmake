# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# Writes the web site afresh (web/CMakeLists.txt runs it):
#   cmake -DSITE=DIR -DWEB=web -DGAME=BUILD/rebondo -DDATA=data \
#         -DFACTS=BUILD/game_facts.json -DNODE=node -P site.cmake
# gives DIR/index.html and join.html (the second player's page: the same
# page without the game's preloads), each with the page's script (web/page/'s
# modules in one) and the second player's style (peer.css) written in,
# manifest.webmanifest, sw.js, rebondo.js, rebondo.wasm, data/*.bmp, the
# icons of web/icons/, the second player's settings (peer.json) and, from
# npm as web/server/package-lock.json pins them (tools/setup web installs
# them), PeerJS's client peerjs.min.js with its licence and the QR encoder
# qrcode.js; every file rw-r--r--. The page gets the names of the images it
# fetches from DATA, the screen's size from the game's facts, FACTS
# (kScreenW, kScreenH), its keys table from src/key_help.tsv and the pads'
# rows and mapping from platform/pad_map.tsv, so none of them is written
# twice.
# The service worker gets the list of the site's files and a digest of them
# and of itself, which names its cache: a site built from other files is
# kept apart, whole.
cmake_minimum_required(VERSION 3.24)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/key_help.cmake")
set(mode FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ MESSAGE_NEVER)
file(REMOVE_RECURSE "${SITE}")
file(GLOB images "${DATA}/*.bmp")
list(SORT images)
file(GLOB icons "${WEB}/icons/*.png")
file(INSTALL "${WEB}/manifest.webmanifest" "${GAME}.js" "${GAME}.wasm" ${icons}
     "${WEB}/peer.json"
     DESTINATION "${SITE}" ${mode})
# The npm files as they are, less the pointer to a source map the site leaves out.
set(npm "${WEB}/server/node_modules")
foreach(file "peerjs/dist/peerjs.min.js" "qrcode-generator/dist/qrcode.js")
  if(NOT EXISTS "${npm}/${file}")
    message(FATAL_ERROR "site.cmake: no ${npm}/${file}: tools/setup web installs it")
  endif()
  get_filename_component(name "${file}" NAME)
  file(READ "${npm}/${file}" text)
  string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*\n?$" "\n" text "${text}")
  get_filename_component(copy "${SITE}/../${name}" ABSOLUTE)
  file(WRITE "${copy}" "${text}")
  file(INSTALL "${copy}" DESTINATION "${SITE}" ${mode})
  file(REMOVE "${copy}")
endforeach()
# PeerJS's licence beside its client (the QR encoder's is at the top of its file).
file(INSTALL "${npm}/peerjs/LICENSE" DESTINATION "${SITE}" RENAME peerjs.min.js.LICENSE.txt ${mode})
file(INSTALL ${images} DESTINATION "${SITE}/data" ${mode})
# The page's script: web/page/main.js and the modules it imports, in one
# script (esbuild, from npm as web/server/package-lock.json pins it), and
# the second player's style, both written into the page itself: a page
# whose script and style are files of their own starts its script only once
# they have come, and a dozen modules are fetched and read one by one
# before any of them runs. A plain script, not a module, at the end of the
# body: it runs as soon as the parser reaches it, where a module waits for
# the parser to finish the page, and the parser yields to the browser's
# other work on the way: on a busy machine the game was asked for tens of
# milliseconds later. Strict, as the modules were.
rebondo_pad_map(json PAD_MAP)
execute_process(COMMAND "${NODE}" "${npm}/esbuild/bin/esbuild" main.js --bundle --format=iife
                        "--banner:js='use strict';" "--define:PAD_MAP=${PAD_MAP}" --log-level=warning
                WORKING_DIRECTORY "${WEB}/page" OUTPUT_VARIABLE PAGE_SCRIPT RESULT_VARIABLE bundled)
if(NOT bundled EQUAL 0)
  message(FATAL_ERROR "site.cmake: esbuild could not bundle ${WEB}/page/main.js: tools/setup web installs it")
endif()
file(READ "${WEB}/peer.css" PEER_STYLE)
string(TOLOWER "${PAGE_SCRIPT}" script)
string(TOLOWER "${PEER_STYLE}" style)
if(script MATCHES "</script" OR style MATCHES "</style")
  message(FATAL_ERROR "site.cmake: the page's script or style would end its element early")
endif()
# The host's page asks at once for all the game needs before its first
# frame, the game's script and code and the images (which its script then
# fetches as they are preloaded, same-origin), rather than each once the
# one before it has been read; the second player's page (join.html, the
# same page otherwise) runs no game and asks for none of them.
set(PRELOADS "<link rel=\"preload\" href=\"rebondo.js\" as=\"script\">")
string(APPEND PRELOADS "\n<link rel=\"preload\" href=\"rebondo.wasm\" as=\"fetch\" crossorigin>")
foreach(image ${images})
  get_filename_component(name "${image}" NAME)
  string(APPEND PRELOADS "\n<link rel=\"preload\" href=\"data/${name}\" as=\"fetch\" crossorigin>")
endforeach()

set(IMAGES "")
set(sep "")
foreach(image ${images})
  get_filename_component(name "${image}" NAME_WE)
  string(APPEND IMAGES "${sep}${name}")
  set(sep " ")
endforeach()
file(READ "${FACTS}" facts)
string(JSON SCREEN_W GET "${facts}" kScreenW)
string(JSON SCREEN_H GET "${facts}" kScreenH)
if(NOT IMAGES)
  message(FATAL_ERROR "site.cmake: no images in ${DATA}")
endif()
rebondo_key_help(html KEY_ROWS)
rebondo_pad_map(html PAD_ROWS)
foreach(name index join)
  get_filename_component(page "${SITE}/../${name}.html" ABSOLUTE)
  configure_file("${WEB}/index.html" "${page}" @ONLY)
  file(INSTALL "${page}" DESTINATION "${SITE}" ${mode})
  file(REMOVE "${page}")
  set(PRELOADS "")
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(SORT files)
file(SHA256 "${WEB}/sw.js" sum)
set(sums "${sum}  sw.js\n")
set(FILES "'./'")  # the page, as the folder's own address
foreach(name ${files})
  file(SHA256 "${SITE}/${name}" sum)
  string(APPEND sums "${sum}  ${name}\n")
  string(APPEND FILES ",\n  '${name}'")
endforeach()
string(SHA256 BUILD "${sums}")
string(SUBSTRING "${BUILD}" 0 16 BUILD)
get_filename_component(worker "${SITE}/../sw.js" ABSOLUTE)
configure_file("${WEB}/sw.js" "${worker}" @ONLY)
file(INSTALL "${worker}" DESTINATION "${SITE}" ${mode})
file(REMOVE "${worker}")
