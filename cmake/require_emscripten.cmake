# Where Debian's Emscripten keeps its CMake platform file. Without it, stop
# at once with what to do: a build folder configured before Emscripten was
# installed then builds once it is.
set(EMSCRIPTEN_PLATFORM_FILE
  /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS ${EMSCRIPTEN_PLATFORM_FILE})
  message(FATAL_ERROR "Emscripten, which builds the web page, is not "
    "installed (no ${EMSCRIPTEN_PLATFORM_FILE}). Run scripts/install-deps test, "
    "then configure again.")
endif()
