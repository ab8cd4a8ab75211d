# The library, its headers, and what `find_package(skerra)` needs to define `vorn::skerra`.
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/skerra)
write_basic_package_version_file(skerra-config-version.cmake COMPATIBILITY SameMajorVersion)

install(TARGETS skerra EXPORT skerra)
install(DIRECTORY include/vorn TYPE INCLUDE)
install(EXPORT skerra NAMESPACE vorn:: FILE skerra-targets.cmake DESTINATION ${package_dir})
install(FILES cmake/skerra-config.cmake ${PROJECT_BINARY_DIR}/skerra-config-version.cmake DESTINATION ${package_dir})
