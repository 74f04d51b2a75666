# test_limit(SECONDS TEST...): how long each TEST may take on a PC, where
# CTest's default would not do. The limits folder, last of all, makes each
# test's limit, this or the default, longer by the patience factor when
# the tests run.
function(test_limit seconds)
  foreach(test IN LISTS ARGN)
    set_property(GLOBAL PROPERTY TEST_LIMIT_${test} ${seconds})
  endforeach()
endfunction()
