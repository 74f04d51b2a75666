# Debian's Emscripten, for the web page. Its link step runs Node scripts
# that need Debian's Node modules, where the Node here does not look by
# itself: for the checks at configure time, and for every link after.
set(EMSCRIPTEN_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${EMSCRIPTEN_NODE_PATH})
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_LINKER_LAUNCHER
  ${CMAKE_COMMAND} -E env NODE_PATH=${EMSCRIPTEN_NODE_PATH})
