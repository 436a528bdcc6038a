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
if(WIN32)
  # A zip and an installer per architecture; the project's config file picks each one's files.
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_SYSTEM_NAME windows-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Morvane)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Morvane)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/cpack_generators.cmake)
  # Per-user, without administrator rights: CMake's installer script, asking for the user's rights.
  set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
  set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\Programs")
  set(CPACK_NSIS_PACKAGE_NAME Morvane)
  set(CPACK_NSIS_DISPLAY_NAME Morvane)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/morvane.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/packaging/windows/morvane.ico)
  set(CPACK_NSIS_INSTALLED_ICON_NAME morvane.exe)
  set(CPACK_PACKAGE_EXECUTABLES morvane Morvane)
  # The shortcut's target lies where the programs are, not in CPack's default bin\.
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  # Read by the installer script: NSIS makes 32-bit installers unless told otherwise.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_MORVANE_NSIS_TARGET amd64-unicode)
  else()
    set(CPACK_MORVANE_NSIS_TARGET x86-unicode)
  endif()
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()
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
