# Read by CPack once per generator: the zip takes the samples beside the programs, the installer
# takes them in samples\. Both take the programs, the readme and the licence.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL Unspecified portable)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
elseif(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_COMPONENTS_ALL Unspecified installed)
  foreach(component UNSPECIFIED INSTALLED)
    set(CPACK_COMPONENT_${component}_REQUIRED ON)
    set(CPACK_COMPONENT_${component}_HIDDEN ON)
  endforeach()
  # Every part is required and hidden: there is nothing to choose.
  set(CPACK_NSIS_PAGE_COMPONENTS " ")
endif()
