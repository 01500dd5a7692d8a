# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# README.md's Keys table is the one src/key_help.tsv gives (the build writes
# the other forms itself; the README is read where nothing is built).
#   cmake -P tests/key_help_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/key_help.cmake")
rebondo_key_help(markdown table)
file(READ "${CMAKE_CURRENT_LIST_DIR}/../README.md" readme)
string(FIND "${readme}" "${table}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md's Keys table is not src/key_help.tsv's; as that file has it:\n${table}")
endif()
