# Shared by the two toolchains of the Linux downloads; each sets
# LINUX_TRIPLET, CMAKE_SYSTEM_PROCESSOR and LINUX_CONTROL_FLOW_FLAG before
# including this file. One file to hand out: linked statically, so that it
# runs on any Linux of its machine whatever its C library, stripped, and
# hardened (cmake/hardening.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${LINUX_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LINUX_TRIPLET}-g++)
# Forced, not an initial value: a build folder made before the downloads
# were hardened holds -static here, which -static-pie cannot link with.
set(CMAKE_EXE_LINKER_FLAGS "-s" CACHE STRING
  "Stripped; cmake/hardening.cmake adds the rest" FORCE)
set(LINUX_HARDENED_DOWNLOAD ON)
# Nothing of the host's but Debian's copy of GoogleTest's sources.
set(CMAKE_FIND_ROOT_PATH /usr/${LINUX_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
