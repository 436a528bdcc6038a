# morvane_windows_resources(target description): the icon, the manifest and the version
# information of a Windows program, from packaging/windows/.
function(morvane_windows_resources target description)
  set(MORVANE_DESCRIPTION ${description})
  set(MORVANE_FILE_NAME ${target})
  set(MORVANE_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/morvane.ico)
  set(MORVANE_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/morvane.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/morvane.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres does not see that the resource script names these files.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${MORVANE_ICON};${MORVANE_MANIFEST}")
endfunction()
