# Installs the library into a scratch folder, then builds and runs the host beside this file against it.
file(REMOVE_RECURSE ${SCRATCH})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${LIBRARY_BUILD} --config ${CONFIG} --prefix ${SCRATCH}/prefix
  COMMAND_ERROR_IS_FATAL ANY)
# The host takes the library's flags, since a sanitised library needs a sanitised host.
execute_process(
  COMMAND ${CMAKE_CTEST_COMMAND} --build-and-test ${CMAKE_CURRENT_LIST_DIR} ${SCRATCH}/host
    --build-generator ${GENERATOR} --build-config ${CONFIG}
    --build-options -DCMAKE_PREFIX_PATH=${SCRATCH}/prefix -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_CXX_FLAGS=${FLAGS}
    --test-command host
  COMMAND_ERROR_IS_FATAL ANY)
