set(LINUX_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LINUX_CONTROL_FLOW_FLAG -mbranch-protection=standard)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
