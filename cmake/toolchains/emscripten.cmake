# Debian's Emscripten, for the web page. Its link step runs Node scripts
# that need Debian's Node modules, where the Node here does not look by
# itself: for the checks at configure time, and for every link after.
include(${CMAKE_CURRENT_LIST_DIR}/../require_emscripten.cmake)
set(EMSCRIPTEN_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${EMSCRIPTEN_NODE_PATH})
include(${EMSCRIPTEN_PLATFORM_FILE})
set(CMAKE_CXX_LINKER_LAUNCHER
  ${CMAKE_COMMAND} -E env NODE_PATH=${EMSCRIPTEN_NODE_PATH})
