# Installing like a Linux program (`cmake --install`), and the .deb that
# scripts/package builds with CPack. An installed program cannot write its
# folder, so it keeps its settings under $XDG_CONFIG_HOME/VornixPCTools.
include(GNUInstallDirs)
install(TARGETS vornix-pc-tools vornix-cli vornix-servo-bench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/app/install/vornix-pc-tools.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/app/resources/vornix-pc-tools-128.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME vornix-pc-tools.png)
install(FILES ${CMAKE_SOURCE_DIR}/app/resources/vornix-pc-tools.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages (with the version filled in) and the changelog, compressed as
# Debian keeps them; the copyright beside the changelog.
set(vornix_docs_folder ${CMAKE_BINARY_DIR}/package-docs)
set(vornix_docs)
foreach(page vornix-pc-tools vornix-cli vornix-servo-bench)
  configure_file(${CMAKE_SOURCE_DIR}/app/install/man/${page}.1.in ${vornix_docs_folder}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${vornix_docs_folder}/${page}.1.gz
                     COMMAND gzip -9n -c ${vornix_docs_folder}/${page}.1 > ${vornix_docs_folder}/${page}.1.gz
                     DEPENDS ${vornix_docs_folder}/${page}.1)
  list(APPEND vornix_docs ${vornix_docs_folder}/${page}.1.gz)
  install(FILES ${vornix_docs_folder}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_command(OUTPUT ${vornix_docs_folder}/changelog.gz
                   COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/app/install/changelog > ${vornix_docs_folder}/changelog.gz
                   DEPENDS ${CMAKE_SOURCE_DIR}/app/install/changelog)
list(APPEND vornix_docs ${vornix_docs_folder}/changelog.gz)
add_custom_target(vornix_package_docs ALL DEPENDS ${vornix_docs})
install(FILES ${vornix_docs_folder}/changelog.gz ${CMAKE_SOURCE_DIR}/app/install/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vornix-pc-tools)
install(FILES ${CMAKE_SOURCE_DIR}/app/install/60-vornix-adapters.rules DESTINATION lib/udev/rules.d)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornix-pc-tools)
set(CPACK_PACKAGE_VENDOR "Vornix")
set(CPACK_PACKAGE_VERSION ${VORNIX_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Debug and production-test robot joint servos over CAN, CAN FD and RS-485")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VornixPCTools developers <dev@vornix.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the Qt, udev and C++ libraries the programs link
# The window's texts are Chinese: a font that has them, and Qt's own texts in Chinese.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-wqy-microhei, qt6-translations-l10n")
include(CPack)
