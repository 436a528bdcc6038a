# cmake -DSOURCE=file -DDESTINATION=dir -P copy_if_missing.cmake
# Copies a file into a folder unless the folder already has one of that name, so that a
# user's edited list beside the program is never overwritten by a rebuild.
get_filename_component(name "${SOURCE}" NAME)
if(NOT EXISTS "${DESTINATION}/${name}")
  file(COPY "${SOURCE}" DESTINATION "${DESTINATION}")
endif()
