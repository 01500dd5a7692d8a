# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# The Windows zip's checks (test-zip.sh), in the Windows build's tests when
# REBONDO_WIN64_ZIP names the zip that packaging/make-win64 wrote (tools/check
# passes it). The build then also unpacks the zip as a player would, into
# unzipped/, and the end-to-end tests run the game from there (tests/e2e);
# without it they run the game built here. Included by the top-level
# CMakeLists.txt.
set(REBONDO_WIN64_ZIP "" CACHE FILEPATH "The zip from packaging/make-win64, to check and to play from")
if(REBONDO_WIN64_ZIP)
  set(REBONDO_WIN64_FOLDER "${CMAKE_BINARY_DIR}/unzipped")
  add_custom_command(
    OUTPUT "${REBONDO_WIN64_FOLDER}.stamp"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${REBONDO_WIN64_FOLDER}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${REBONDO_WIN64_FOLDER}"
    COMMAND "${CMAKE_COMMAND}" -E chdir "${REBONDO_WIN64_FOLDER}" "${CMAKE_COMMAND}" -E tar xf "${REBONDO_WIN64_ZIP}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${REBONDO_WIN64_FOLDER}.stamp"
    DEPENDS "${REBONDO_WIN64_ZIP}"
    COMMENT "Unpacking the zip as a player would"
    VERBATIM)
  add_custom_target(win64_unzip ALL DEPENDS "${REBONDO_WIN64_FOLDER}.stamp")
  add_test(NAME win64_zip_contents COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/test-zip.sh" "${REBONDO_WIN64_ZIP}")
  # Two whole builds, SDL's included.
  add_test(NAME win64_zip_reproducible
           COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/../test-reproducible.sh" win64)
  set_tests_properties(win64_zip_contents win64_zip_reproducible PROPERTIES
                       LABELS install TIMEOUT 900 SKIP_RETURN_CODE 77)
endif()
