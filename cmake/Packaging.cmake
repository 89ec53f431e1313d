# The Debian package: `cpack -G DEB` in the build folder (scripts/package does it). Runtime
# dependencies come from the binaries through dpkg-shlibdeps, not from a hand-kept list.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvant)
set(CPACK_PACKAGE_VENDOR Velmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "continuous sound-level monitoring with a networked meter")
# Debian wants the lines of the description no longer than 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvant polls a networked sound-level meter, shows live levels and running
Leq values, logs them to level logs that survive a power cut, draws
level-versus-time graphs, prints and exports reports for four national
guidelines, mails status with the log attached and calibrates the microphone.
The package also carries quorvant-cli for unattended stations and kestrel-sim,
a simulated meter.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmark Quorvant team <quorvant@velmark.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A keyring to keep passwords in, a font that measures like the reports' Arial, and one that
# draws the Chinese, Japanese and Korean names a user may type.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, fonts-noto-cjk | fonts-droid-fallback")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, adduser")
# Makes the system user the station service runs as.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
