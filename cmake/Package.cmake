# The Debian package vekcontest_VERSION_ARCH.deb (cpack -G DEB in a build folder).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vekcontest)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "contest logger for the Nordsee-Contest UKW (2 m, 70 cm, 23 cm)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Vek UKW Nordsee logs the German VHF/UHF Nordsee-Contest UKW: entry with checks and scoring,\n"
       "totals per band and the files an operator submits. vekcontest is the desktop program,\n"
       "vekcontest-cli its command-line companion over the same data folder.")
set(CPACK_PACKAGE_CONTACT "Vek UKW Nordsee developers <vekcontest@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binaries; the window system's plugin and the
# reference tables are found at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hamradio-files, fonts-liberation2")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
