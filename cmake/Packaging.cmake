# Installation into the freedesktop places and the Debian package (make package).
include(GNUInstallDirs)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/data/tavrolin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
if(EXISTS ${CMAKE_SOURCE_DIR}/data/mime/tavrolin.xml)
  install(FILES ${CMAKE_SOURCE_DIR}/data/mime/tavrolin.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrolin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tavrolin developers <tavrolin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Two-panel file manager with a viewer for text, hex and images")
set(CPACK_PACKAGE_DESCRIPTION
  "Two panes browse local folders, ZIP and RAR archives and FTP servers; between them files\n are copied, moved, renamed, deleted, compared and synchronised.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's window-system plug-ins are a package of their own; without them no window opens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# addr2line resolves the stack trace of a crash report; without it the raw addresses stay.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "binutils")
set(CPACK_STRIP_FILES ON)
include(CPack)
