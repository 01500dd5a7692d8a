# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# The players' key help, from its one home, src/key_help.tsv, in each form
# the players read it:
#
#   rebondo_key_help(FORMAT OUT)
#     text      aligned columns under "Keys:", for --help (src/options.cpp,
#               through generated/key_help.h, which rebondo_key_help_header()
#               in cmake/game.cmake writes) and the Windows zip's README.txt
#               (packaging/win64/game.cmake)
#     html      the rows of the web page's keys table, without the desktop's
#     markdown  README.md's Keys table, which key_help_test holds to this
#   REBONDO_KEY_HELP_FILE  the file, for the builds' dependencies
#
# Included by cmake/game.cmake, web/site.cmake (a script) and
# tests/key_help_test.cmake (a script).
get_filename_component(REBONDO_KEY_HELP_FILE "${CMAKE_CURRENT_LIST_DIR}/../src/key_help.tsv" ABSOLUTE)

function(rebondo_key_help format out)
  file(STRINGS "${REBONDO_KEY_HELP_FILE}" lines REGEX "^[^#]")
  set(where_w 0)
  set(keys_w 0)
  foreach(line IN LISTS lines)
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 where)
    list(GET fields 1 keys)
    string(LENGTH "${where}" n)
    if(n GREATER where_w)
      set(where_w ${n})
    endif()
    string(LENGTH "${keys}" n)
    if(n GREATER keys_w)
      set(keys_w ${n})
    endif()
  endforeach()

  if(format STREQUAL "text")
    set(result "Keys:\n")
  elseif(format STREQUAL "markdown")
    set(result "| where | key | does |\n|---|---|---|\n")
  elseif(format STREQUAL "html")
    set(result "")
  else()
    message(FATAL_ERROR "rebondo_key_help: no format ${format}")
  endif()
  foreach(line IN LISTS lines)
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 where)
    list(GET fields 1 keys)
    list(GET fields 2 does)
    if(format STREQUAL "text")
      string(LENGTH "${where}" n)
      math(EXPR pad "${where_w} - ${n} + 2")
      string(REPEAT " " ${pad} after_where)
      string(LENGTH "${keys}" n)
      math(EXPR pad "${keys_w} - ${n} + 2")
      string(REPEAT " " ${pad} after_keys)
      string(APPEND result "  ${where}${after_where}${keys}${after_keys}${does}\n")
    elseif(format STREQUAL "markdown")
      string(APPEND result "| ${where} | ${keys} | ${does} |\n")
    elseif(NOT where STREQUAL "desktop")
      string(REPLACE " / " "</kbd> / <kbd>" keys "${keys}")
      string(APPEND result "  <tr><td>${where}</td><td><kbd>${keys}</kbd></td><td>${does}</td></tr>\n")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
