# The shipped 32-bit programs themselves, with the i686 test programs, under
# 32-bit Wine in an i386 root, made once per machine and cached. Its
# programs run natively where this host's kernel runs i386 code, else
# through qemu-i386 in a user namespace of the lane's own; i386-way tells,
# and REMOVE_LOGO_I386=native or emulated chooses by hand.
set(I386_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})
set(I386_JOB ${CMAKE_BINARY_DIR}/i386-job)

execute_process(COMMAND ${I386_SCRIPTS}/i386-way
  OUTPUT_VARIABLE way OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE way_error RESULT_VARIABLE way_status)
if(NOT way_status EQUAL 0)
  message(FATAL_ERROR "${way_error}")
endif()
string(FIND "${way}" " " space)
string(SUBSTRING "${way}" 0 ${space} I386_WAY)
math(EXPR space "${space} + 1")
string(SUBSTRING "${way}" ${space} -1 why)
if(I386_WAY STREQUAL native)
  message(STATUS "i386 lane: natively, ${why}")
else()
  message(STATUS "i386 lane: through qemu-i386 in a user namespace of its own, ${why}")
endif()

# The same runs as under Wine on x86-64, each program under test taken from
# the release zip by its file name.
set(runs "")
set(run_names "")
foreach(run IN LISTS WINDOWS_RUNS)
  string(REPLACE " " ";" fields ${run})
  list(GET fields 0 name)
  list(GET fields 2 program)
  if(NOT program STREQUAL "-")
    string(REPLACE " ${program} " " ${program}.exe " run ${run})
  endif()
  string(APPEND runs "${run}\n")
  list(APPEND run_names ${name})
endforeach()
# The programs signed as a release signs them: a success and a failure
# from each, and the console program in a console of its own.
string(APPEND runs "ui_test_signed ui_test RemoveLogo.signed.exe - \
Ui/ChoiceTest.*/ShortBlankLogo:Ui/ChoiceTest.*/BlankLogoTooLong\n")
string(APPEND runs "remove_logo_cli_test_signed remove_logo_cli_test \
remove-logo.signed.exe - CliTest.PatchesEachFile*:CliTest.InAConsoleOfItsOwn*\n")
list(APPEND run_names ui_test_signed remove_logo_cli_test_signed)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/i386-runs "${runs}")

add_test(NAME i386_root COMMAND ${I386_SCRIPTS}/build-root)
set_tests_properties(i386_root PROPERTIES FIXTURES_SETUP i386_made TIMEOUT 1800)
# The runner's own handling of a job that hangs in the root.
add_test(NAME i386_root_handling
  COMMAND ${I386_SCRIPTS}/check-enter-root ${CMAKE_CURRENT_BINARY_DIR}/root-handling)
set_tests_properties(i386_root_handling PROPERTIES
  FIXTURES_REQUIRED i386_made TIMEOUT 1500)
add_test(NAME i386_root_run
  COMMAND ${I386_SCRIPTS}/run-tests ${I386_JOB}
          ${CMAKE_BINARY_DIR}/${RELEASE_ZIP_NAME}.zip
          ${CMAKE_CURRENT_BINARY_DIR}/i386-runs
          $<TARGET_FILE:blank_logo_test> $<TARGET_FILE:ui_test>
          $<TARGET_FILE:remove_logo_cli_test> $<TARGET_FILE:planted_dll>
          ${signed_programs})
set_tests_properties(i386_root_run PROPERTIES
  FIXTURES_REQUIRED i386_made FIXTURES_SETUP i386_results TIMEOUT 1800)
# What the cache keeps, on a cache of its own.
add_test(NAME i386_cache_pruning
  COMMAND ${I386_SCRIPTS}/check-prune-cache ${CMAKE_CURRENT_BINARY_DIR}/cache-pruning)
# A way forced here holds for every script of the root's; else each asks
# i386-way as this did, and says why as it did.
if(NOT "$ENV{REMOVE_LOGO_I386}" STREQUAL "")
  set_tests_properties(i386_root i386_root_handling i386_root_run PROPERTIES
    ENVIRONMENT REMOVE_LOGO_I386=$ENV{REMOVE_LOGO_I386})
endif()

foreach(name IN LISTS run_names)
  add_test(NAME i386_${name}
    COMMAND ${I386_SCRIPTS}/show-result ${I386_JOB} ${name})
  set_tests_properties(i386_${name} PROPERTIES
    FIXTURES_REQUIRED i386_results
    # Skipped means a fault's folder never reached the program.
    FAIL_REGULAR_EXPRESSION "SKIPPED")
endforeach()
