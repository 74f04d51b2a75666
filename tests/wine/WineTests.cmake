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

# Under a fault, with-faulty-files makes the files, then starts only the
# test program with it.
set(WINE_TESTS "")
foreach(run IN LISTS WINDOWS_RUNS)
  string(REPLACE " " ";" run ${run})
  list(GET run 0 name)
  list(GET run 1 test_program)
  list(GET run 2 program)
  list(GET run 3 fault)
  list(GET run 4 cases)
  # Wine's Z: drive is the Unix root.
  set(program_argument "")
  set(app_files "")
  if(NOT program STREQUAL "-")
    set(program_argument Z:$<TARGET_FILE:${program}>)
    set(app_files $<TARGET_FILE:${program}>)
  endif()
  if(fault STREQUAL "-")
    add_test(NAME ${name}
      COMMAND ${test_program} ${program_argument} --gtest_filter=${cases})
  else()
    add_test(NAME ${name}
      COMMAND ${WITH_FAULTY_FILES} ${fault}
              ${CMAKE_CURRENT_BINARY_DIR}/${name} ${app_files} --
              ${WINE_RUN} $<TARGET_FILE:${test_program}> ${program_argument}
              --gtest_filter=${cases})
    # Skipped means the folder never reached the program.
    set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "SKIPPED")
  endif()
  list(APPEND WINE_TESTS ${name})
endforeach()

set_tests_properties(wine_session_start wine_session_stop ${WINE_TESTS}
  PROPERTIES ENVIRONMENT "${WINE_SESSION_ENV}")
set_tests_properties(${WINE_TESTS} PROPERTIES FIXTURES_REQUIRED wine)
# The driver gives up on a silent program after 30 s a step; this bounds the
# whole suite should something else hang.
set_tests_properties(ui_test PROPERTIES TIMEOUT 300)
