# Tests of the x86-64 build on the real Windows API, under Wine. Each runs
# through CMAKE_CROSSCOMPILING_EMULATOR (wine-session run) in one session
# that the wine fixture starts and stops.
set(WINE_SESSION_ENV WINE_SESSION_DIR=${CMAKE_BINARY_DIR}/wine-session)
set(WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/wine-session run)

add_test(NAME wine_session_start
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-session start)
add_test(NAME wine_session_stop
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-session stop)
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine)

add_test(NAME blank_logo_test
  COMMAND blank_logo_test --gtest_filter=-${CUT_OFF_CASES})
# Wine's Z: drive is the Unix root.
add_test(NAME ui_test
  COMMAND ui_test Z:$<TARGET_FILE:RemoveLogo> --gtest_filter=-${CUT_OFF_CASES})
set(WINE_TESTS blank_logo_test ui_test)

# Writes cut off by the system, on Windows' C runtime: cut-off-writes makes
# the files, then starts only the test program with the limit.
foreach(offset IN LISTS CUT_OFF_OFFSETS)
  set(cut_off ${CMAKE_CURRENT_LIST_DIR}/cut-off-writes ${offset}
      ${CMAKE_CURRENT_BINARY_DIR}/cut-off-at-${offset})
  add_test(NAME blank_logo_test_cut_off_at_${offset}
    COMMAND ${cut_off}-core --
            ${WINE_RUN} $<TARGET_FILE:blank_logo_test>
            --gtest_filter=${CUT_OFF_CASES})
  add_test(NAME ui_test_cut_off_at_${offset}
    COMMAND ${cut_off}-ui $<TARGET_FILE:RemoveLogo> --
            ${WINE_RUN} $<TARGET_FILE:ui_test> Z:$<TARGET_FILE:RemoveLogo>
            --gtest_filter=${CUT_OFF_CASES})
  # Skipped means the folder never reached the program.
  set_tests_properties(blank_logo_test_cut_off_at_${offset}
    ui_test_cut_off_at_${offset} PROPERTIES FAIL_REGULAR_EXPRESSION "SKIPPED")
  list(APPEND WINE_TESTS
    blank_logo_test_cut_off_at_${offset} ui_test_cut_off_at_${offset})
endforeach()

set_tests_properties(wine_session_start wine_session_stop ${WINE_TESTS}
  PROPERTIES ENVIRONMENT "${WINE_SESSION_ENV}")
set_tests_properties(${WINE_TESTS} PROPERTIES FIXTURES_REQUIRED wine)
# The driver gives up on a silent program after 30 s a step; this bounds the
# whole suite should something else hang.
set_tests_properties(ui_test PROPERTIES TIMEOUT 300)
