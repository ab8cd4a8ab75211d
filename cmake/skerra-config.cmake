include("${CMAKE_CURRENT_LIST_DIR}/skerra-targets.cmake")
