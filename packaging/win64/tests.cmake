# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# The Windows zip's checks (test-zip.sh), in the Windows build's tests when
# REBONDO_WIN64_ZIP names the zip that packaging/make-win64 wrote (tools/check
# passes it). The zip is then also unpacked as a player would, and the
# end-to-end tests run the game from there (tests/e2e); without it they run
# the game built here. Included by the top-level CMakeLists.txt.
set(REBONDO_WIN64_ZIP "" CACHE FILEPATH "The zip from packaging/make-win64, to check and to play from")
if(REBONDO_WIN64_ZIP)
  set(REBONDO_WIN64_FOLDER "${CMAKE_BINARY_DIR}/unzipped")
  set(script "${CMAKE_CURRENT_LIST_DIR}/test-zip.sh")
  add_test(NAME win64_unzip COMMAND bash "${script}" unzip "${REBONDO_WIN64_ZIP}" "${REBONDO_WIN64_FOLDER}")
  set_tests_properties(win64_unzip PROPERTIES FIXTURES_SETUP win64_unzipped LABELS e2e)
  # reproducible: two whole builds, SDL's included.
  foreach(check contents reproducible)
    add_test(NAME win64_zip_${check} COMMAND bash "${script}" ${check} "${REBONDO_WIN64_ZIP}")
    set_tests_properties(win64_zip_${check} PROPERTIES LABELS install TIMEOUT 900 SKIP_RETURN_CODE 77
                         ENVIRONMENT "REBONDO_MAKE_ART=${REBONDO_MAKE_ART}")
  endforeach()
endif()
