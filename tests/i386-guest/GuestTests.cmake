# The shipped 32-bit programs themselves, with the i686 test programs, under
# 32-bit Wine in an emulated i386 Debian guest: this machine cannot run i386
# code. The guest is built once per machine and cached.
set(GUEST_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})
set(GUEST_JOB ${CMAKE_BINARY_DIR}/i386-guest)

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
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/i386-guest-runs "${runs}")

add_test(NAME i386_guest_image COMMAND ${GUEST_SCRIPTS}/build-image)
set_tests_properties(i386_guest_image PROPERTIES
  FIXTURES_SETUP i386_guest_image TIMEOUT 2400)

add_test(NAME i386_guest_run
  COMMAND ${GUEST_SCRIPTS}/run-tests ${GUEST_JOB}
          ${CMAKE_BINARY_DIR}/${RELEASE_ZIP_NAME}.zip
          ${CMAKE_CURRENT_BINARY_DIR}/i386-guest-runs
          $<TARGET_FILE:blank_logo_test> $<TARGET_FILE:ui_test>
          $<TARGET_FILE:remove_logo_cli_test> $<TARGET_FILE:planted_dll>)
# Room for a second boot after a guest that died. One emulated machine at
# a time: each keeps a core busy.
set_tests_properties(i386_guest_run PROPERTIES
  FIXTURES_REQUIRED i386_guest_image FIXTURES_SETUP i386_guest_results
  TIMEOUT 3300 RESOURCE_LOCK emulated_machine)

# The runner's own handling of a guest that dies, on guests made to panic.
add_test(NAME i386_guest_boot_handling
  COMMAND ${GUEST_SCRIPTS}/check-boot-guest ${CMAKE_CURRENT_BINARY_DIR}/boot-handling)
set_tests_properties(i386_guest_boot_handling PROPERTIES
  FIXTURES_REQUIRED i386_guest_image TIMEOUT 1800
  RESOURCE_LOCK emulated_machine)

foreach(name IN LISTS run_names)
  add_test(NAME i386_${name}
    COMMAND ${GUEST_SCRIPTS}/show-result ${GUEST_JOB} ${name})
  set_tests_properties(i386_${name} PROPERTIES
    FIXTURES_REQUIRED i386_guest_results
    # Skipped means a fault's folder never reached the program.
    FAIL_REGULAR_EXPRESSION "SKIPPED")
endforeach()
