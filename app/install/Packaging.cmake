# Installing like a Linux program (`cmake --install`), and the .deb that
# scripts/package builds with CPack. An installed program cannot write its
# folder, so it keeps its settings under $XDG_CONFIG_HOME/VornixPCTools.
include(GNUInstallDirs)
install(TARGETS vornix-pc-tools vornix-cli vornix-servo-bench RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/app/install/vornix-pc-tools.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/app/resources/vornix-128.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
        RENAME vornix-pc-tools.png)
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
include(CPack)
