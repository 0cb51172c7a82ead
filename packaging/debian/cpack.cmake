# `cpack -G DEB` in the build folder: travik_VERSION_ARCH.deb, installing
# under /usr. The libraries the binaries link are found by dpkg-shlibdeps;
# what Qt loads as plug-ins at run time is named here.
set(CPACK_PACKAGE_NAME travik)
set(CPACK_PACKAGE_VENDOR Quillmarsh)
set(CPACK_PACKAGE_VERSION ${TRAVIK_VERSION_TEXT})
set(CPACK_PACKAGE_CONTACT "${TRAVIK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gym management: members, attendance, fees and backups")
set(CPACK_PACKAGE_DESCRIPTION
    "Travik runs a gym from one desktop PC: the member register with roll numbers
and packages, daily check-in and check-out, fee collection and renewal,
expiry tracking with WhatsApp reminders, expenses, reports with a revenue
chart, CSV export, and backup and restore, by hand and on a timer.
.
All data lives in one local SQLite file. travik_app --task runs the
background checks from cron with no display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRAVIK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TRAVIK_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the SQLite driver at run time, so no linker records it. The SVG
# image and icon plug-ins come in libqt6svg6, which dpkg-shlibdeps finds
# already: the module links Qt Svg.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
