# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# README.md's Keys table is the one src/key_help.tsv gives, and the pads'
# table of docs/players.md and sentence of README.md the ones
# platform/pad_map.tsv gives (the build writes the other forms itself; the
# docs are read where nothing is built).
#   cmake -P tests/key_help_test.cmake
cmake_minimum_required(VERSION 3.24)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/key_help.cmake")
rebondo_key_help(markdown table)
file(READ "${CMAKE_CURRENT_LIST_DIR}/../README.md" readme)
string(FIND "${readme}" "${table}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md's Keys table is not src/key_help.tsv's; as that file has it:\n${table}")
endif()

# Lines as a paragraph wraps them: one space between words.
function(one_line text out)
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

rebondo_pad_map(markdown table)
file(READ "${CMAKE_CURRENT_LIST_DIR}/../docs/players.md" players)
string(FIND "${players}" "${table}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "docs/players.md's gamepad table is not platform/pad_map.tsv's; as that file has it:\n${table}")
endif()

rebondo_pad_map(sentence sentence)
one_line("${readme}" readme_words)
string(FIND "${readme_words}" "${sentence}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md's gamepad sentence is not platform/pad_map.tsv's; as that file has it:\n${sentence}")
endif()
