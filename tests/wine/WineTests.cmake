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

add_executable(ui_test ui_test.cpp ui_driver.cpp)
target_link_libraries(ui_test PRIVATE test_files warnings)
target_link_options(ui_test PRIVATE -static)
# Wine's Z: drive is the Unix root.
add_test(NAME ui_test COMMAND ui_test Z:$<TARGET_FILE:RemoveLogo>)

set(WINE_TESTS blank_logo_test ui_test)
set_tests_properties(wine_session_start wine_session_stop ${WINE_TESTS}
  PROPERTIES ENVIRONMENT "${WINE_SESSION_ENV}")
set_tests_properties(${WINE_TESTS} PROPERTIES FIXTURES_REQUIRED wine)
# The driver gives up on a silent program after 30 s a step; this bounds the
# whole suite should something else hang.
set_tests_properties(ui_test PROPERTIES TIMEOUT 300)
