# cmake -DBUILD=dir -DPREFIX=dir -P install_tree.cmake
# Installs the build into a fresh PREFIX, so that nothing of an earlier install is mistaken for it.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" OUTPUT_QUIET
                COMMAND_ERROR_IS_FATAL ANY)
