# The installed layout (cmake --install) and the Debian packages (cpack, ./pact package):
# programs in bin/, the files they ship under share/pact/, desktop entries and icons, the server's
# service unit and set-up command. The programs look for their files beside themselves first,
# then in ../share/pact, so the build tree and the installed layout both work.
include(GNUInstallDirs)
set(PACT_DATA ${CMAKE_INSTALL_DATADIR}/pact)

install(TARGETS pactclient RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
install(TARGETS pactserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(PROGRAMS packaging/pactserver-setup DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)

install(DIRECTORY help/ DESTINATION ${PACT_DATA}/help COMPONENT common)
install(DIRECTORY report/ DESTINATION ${PACT_DATA}/report COMPONENT client FILES_MATCHING PATTERN "*.html")
install(FILES client/resources/regioncode.dat
              ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/合同数据导入模板.xlsx
              ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/往来单位资料导入模板.xlsx
        DESTINATION ${PACT_DATA} COMPONENT client)

foreach(program client server)
  install(FILES packaging/pact${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT ${program})
  install(FILES packaging/icons/pact${program}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT ${program})
endforeach()
foreach(component client server common)
  install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pact-${component} COMPONENT ${component})
endforeach()

# The unit names the server where it is installed; CPack installs with the package's prefix, so the
# unit is written at install time.
install(CODE "
  set(PACT_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(PACT_DATADIR \"\${CMAKE_INSTALL_PREFIX}/${PACT_DATA}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/pactserver.service.in\"
                 \"${CMAKE_BINARY_DIR}/packaging/pactserver.service\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/packaging/pactserver.service\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
" COMPONENT server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pact)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "pact maintainers <pact@localhost>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server common)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(pact_common_depends "pact-common (= ${PROJECT_VERSION}-1)")
# Plugins and data the programs load at run time, which the libraries they link do not name.
set(pact_runtime_depends
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")

set(CPACK_DEBIAN_COMMON_PACKAGE_NAME pact-common)
set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_COMMON_DESCRIPTION "pact contract management: help pages\n The help pages shared by pact-client and pact-server.")

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME pact-client)
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "${pact_common_depends}, ${pact_runtime_depends}")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
    "pact contract management: the workstation (岚拓合同管理系统)\n The program where operators keep the contract register, its payments, execution notes,\n changes, breaches and claims, the reference data, searches, statistics, reminders,\n prints and Excel import and export. It connects to a pact-server.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pact-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${pact_common_depends}, adduser, ${pact_runtime_depends}")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "postgresql-client")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "postgresql")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "pact contract management: the server (岚拓合同管理系统 服务器端)\n Hands each workstation its database login, keeps the table of connected workstations,\n relays messages and backs the database up. Runs as the service pactserver under the\n user pact; create its database first with pactserver-setup.")

include(CPack)
