set(LINUX_TRIPLET x86_64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LINUX_CONTROL_FLOW_FLAG -fcf-protection)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
