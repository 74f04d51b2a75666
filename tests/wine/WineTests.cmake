# Tests of the x86-64 build on the real Windows API, under Wine. Each runs
# through CMAKE_CROSSCOMPILING_EMULATOR (wine-session run) in one session
# that the wine fixture starts and stops.
set(WINE_SESSION_ENV WINE_SESSION_DIR=${CMAKE_BINARY_DIR}/wine-session)

add_test(NAME wine_session_start
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-session start)
add_test(NAME wine_session_stop
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-session stop)
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine)

# Windows has no libstdc++ DLL to lend the test programs.
target_link_options(blank_logo_test PRIVATE -static)
add_test(NAME blank_logo_test COMMAND blank_logo_test)

set(WINE_TESTS blank_logo_test)
set_tests_properties(wine_session_start wine_session_stop ${WINE_TESTS}
  PROPERTIES ENVIRONMENT "${WINE_SESSION_ENV}")
set_tests_properties(${WINE_TESTS} PROPERTIES FIXTURES_REQUIRED wine)
