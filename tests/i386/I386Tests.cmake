# The shipped 32-bit programs themselves, with the i686 test programs, under
# 32-bit Wine: in an i386 root under chroot where this host runs i386 code,
# else in an emulated i386 Debian guest. Either is built once per machine
# and cached. REMOVE_LOGO_I386=root or guest chooses one by hand.
set(I386_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})
set(I386_JOB ${CMAKE_BINARY_DIR}/i386-job)

set(I386_WAY "$ENV{REMOVE_LOGO_I386}")
if(I386_WAY STREQUAL "")
  execute_process(COMMAND arch-test -n i386 RESULT_VARIABLE runs_i386
    OUTPUT_QUIET ERROR_QUIET)
  if(runs_i386 EQUAL 0)
    set(I386_WAY root)
    set(why "which runs i386 code")
  else()
    set(I386_WAY guest)
    set(why "since this host cannot run i386 code (arch-test -n i386)")
  endif()
elseif(I386_WAY MATCHES "^(root|guest)$")
  set(why "as REMOVE_LOGO_I386 asks")
else()
  message(FATAL_ERROR
    "REMOVE_LOGO_I386 is '${I386_WAY}': root, guest or unset, not that")
endif()
if(I386_WAY STREQUAL root)
  message(STATUS "i386 lane: in an i386 root on this host, ${why}")
else()
  message(STATUS "i386 lane: in the emulated i386 guest, ${why}")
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
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/i386-runs "${runs}")

if(I386_WAY STREQUAL root)
  add_test(NAME i386_root COMMAND ${I386_SCRIPTS}/build-root)
  set_tests_properties(i386_root PROPERTIES
    FIXTURES_SETUP i386_made TIMEOUT 1800)
  # The runner's own handling of a job that hangs in the root.
  add_test(NAME i386_root_handling
    COMMAND ${I386_SCRIPTS}/check-enter-root ${CMAKE_CURRENT_BINARY_DIR}/root-handling)
  set_tests_properties(i386_root_handling PROPERTIES
    FIXTURES_REQUIRED i386_made TIMEOUT 1500)
  set(run_properties TIMEOUT 1800)
else()
  add_test(NAME i386_guest_image COMMAND ${I386_SCRIPTS}/build-image)
  set_tests_properties(i386_guest_image PROPERTIES
    FIXTURES_SETUP i386_made TIMEOUT 2400)
  # The runner's own handling of a guest that dies, on guests made to panic.
  add_test(NAME i386_guest_boot_handling
    COMMAND ${I386_SCRIPTS}/check-boot-guest ${CMAKE_CURRENT_BINARY_DIR}/boot-handling)
  set_tests_properties(i386_guest_boot_handling PROPERTIES
    FIXTURES_REQUIRED i386_made TIMEOUT 1800
    RESOURCE_LOCK emulated_machine)
  # Room for a second boot after a guest that died; one emulated machine
  # at a time, since each keeps a core busy.
  set(run_properties TIMEOUT 3300 RESOURCE_LOCK emulated_machine)
endif()

add_test(NAME i386_${I386_WAY}_run
  COMMAND ${I386_SCRIPTS}/run-tests ${I386_WAY} ${I386_JOB}
          ${CMAKE_BINARY_DIR}/${RELEASE_ZIP_NAME}.zip
          ${CMAKE_CURRENT_BINARY_DIR}/i386-runs
          $<TARGET_FILE:blank_logo_test> $<TARGET_FILE:ui_test>
          $<TARGET_FILE:remove_logo_cli_test> $<TARGET_FILE:planted_dll>)
set_tests_properties(i386_${I386_WAY}_run PROPERTIES
  FIXTURES_REQUIRED i386_made FIXTURES_SETUP i386_results ${run_properties})

foreach(name IN LISTS run_names)
  add_test(NAME i386_${name}
    COMMAND ${I386_SCRIPTS}/show-result ${I386_JOB} ${name})
  set_tests_properties(i386_${name} PROPERTIES
    FIXTURES_REQUIRED i386_results
    # Skipped means a fault's folder never reached the program.
    FAIL_REGULAR_EXPRESSION "SKIPPED")
endforeach()
