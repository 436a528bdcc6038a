# The packages: a .deb for Debian and its derivatives, and a .tar.gz of the same layout that works
# wherever it is unpacked. `cpack` in a build folder makes both, into packages/.

set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}) # CPack would drop the fourth number
set(CPACK_PACKAGE_VENDOR "The Morvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Finds the name combinations whose letters add up to 666")
# Wrapped as a package's extended description is read, within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Morvane reads three lists of Russian names (surnames, first names and
patronymics), scores every combination of one of each under three
letter-numbering methods and writes those that sum to 666 into HTML pages.
It has a window, morvane, and a command line, morvane-cli, for scripts.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window is designed for Liberation Sans where MS Sans Serif is missing, cannot open without
# Qt's platform plugins, which the Qt libraries only recommend, and draws its icon with Qt's SVG
# plugin, which no library of the program names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
if(MORVANE_BUILD_APP)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins, libqt6svg6")
endif()

include(CPack)
