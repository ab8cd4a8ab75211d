# Installs the library into a scratch folder, then builds and runs two hosts against it: the one beside this file, and
# the one in the README.
file(REMOVE_RECURSE ${SCRATCH})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${LIBRARY_BUILD} --config ${CONFIG} --prefix ${SCRATCH}/prefix
  COMMAND_ERROR_IS_FATAL ANY)

# Strict C++17, and no indulgence for the library's headers. A host takes the library's flags, since a sanitised library
# needs a sanitised host.
function(try_host source build)
  execute_process(
    COMMAND ${CMAKE_CTEST_COMMAND} --build-and-test ${source} ${build}
      --build-generator ${GENERATOR} --build-config ${CONFIG}
      --build-options -DCMAKE_PREFIX_PATH=${SCRATCH}/prefix -DCMAKE_CXX_COMPILER=${COMPILER}
        -DCMAKE_CXX_STANDARD=17 -DCMAKE_CXX_EXTENSIONS=OFF -DCMAKE_NO_SYSTEM_FROM_IMPORTED=ON
        "-DCMAKE_CXX_FLAGS=${FLAGS} -Wall -Wextra -Wpedantic -Wshadow -Werror"
      --test-command host
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

function(copy_from_readme language file)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/../../README.md readme)
  if(NOT readme MATCHES "```${language}\n([^`]+)```")
    message(FATAL_ERROR "The README has no block of ${language}.")
  endif()
  file(WRITE ${file} "${CMAKE_MATCH_1}")
endfunction()

try_host(${CMAKE_CURRENT_LIST_DIR} ${SCRATCH}/host)

copy_from_readme(cpp ${SCRATCH}/readme/host.cpp)
copy_from_readme(cmake ${SCRATCH}/readme/CMakeLists.txt)
try_host(${SCRATCH}/readme ${SCRATCH}/readme/build)
