# The Linux downloads are hardened as a distribution builds its programs:
# position independent and fully read-only after relocation, with the stack
# protector, fortified libc calls, stack clash probes and the machine's
# control-flow protection. A toolchain that lacks any of them stops the
# configure: a weaker program is never shipped in silence.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

# A flag that fails here names itself, and the configure stops. Asked
# anew at each configure: a toolchain mended since must be seen.
function(require_hardening kind flag)
  string(MAKE_C_IDENTIFIER "HARDENING_${kind}_${flag}" result)
  unset(${result} CACHE)
  if(kind STREQUAL compile)
    check_cxx_compiler_flag(${flag} ${result})
  else()
    set(CMAKE_REQUIRED_FLAGS -fPIE)
    check_linker_flag(CXX ${flag} ${result})
  endif()
  if(NOT ${result})
    message(FATAL_ERROR "The toolchain (${CMAKE_CXX_COMPILER}) cannot ${kind} with ${flag}, which the Linux downloads need.")
  endif()
endfunction()

set(HARDENING_COMPILE_FLAGS -fPIE -fstack-protector-strong
  -fstack-clash-protection ${LINUX_CONTROL_FLOW_FLAG})
set(HARDENING_LINK_FLAGS -static-pie -Wl,-z,relro -Wl,-z,now)
foreach(flag IN LISTS HARDENING_COMPILE_FLAGS)
  require_hardening(compile ${flag})
endforeach()
foreach(flag IN LISTS HARDENING_LINK_FLAGS)
  require_hardening(link ${flag})
endforeach()

# Level 3 where the compiler sizes objects at run time, else 2; either must
# reach the C library's headers.
foreach(level 3 2)
  set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level}")
  unset(HARDENING_FORTIFY_${level} CACHE)
  check_cxx_source_compiles("#include <cstring>
#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < ${level}
#error not fortified
#endif
int main() { return 0; }" HARDENING_FORTIFY_${level})
  if(HARDENING_FORTIFY_${level})
    set(HARDENING_FORTIFY_LEVEL ${level})
    break()
  endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)
if(NOT DEFINED HARDENING_FORTIFY_LEVEL)
  message(FATAL_ERROR "The toolchain (${CMAKE_CXX_COMPILER}) cannot fortify libc calls (_FORTIFY_SOURCE), which the Linux downloads need.")
endif()

add_compile_options(${HARDENING_COMPILE_FLAGS}
  -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${HARDENING_FORTIFY_LEVEL})
add_link_options(${HARDENING_LINK_FLAGS})
