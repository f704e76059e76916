# The Debian package: `cpack` in the build folder makes gyrel_VERSION_ARCH.deb
# from what `cmake --install` puts in place, under /usr. Its library
# dependencies are read from the program by dpkg-shlibdeps. What the program
# only opens at run time is named here: the OpenGL and EGL libraries (SDL and
# libepoxy load them; they bring the Mesa drivers) and the font, found
# through fontconfig.
set(GYREL_PACKAGE_MAINTAINER "The Gyrel developers <gyrel@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gyrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Gyrel developers")
set(CPACK_PACKAGE_CONTACT "${GYREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-thumb 3D arcade game: turn the tower, bounce the ball down")
set(CPACK_PACKAGE_DESCRIPTION "A ball drops down a tall tower of stacked tiers; drag left and right to \
turn the tower under it. Smash breakable pieces, ride boost blocks down, keep clear of obstacle blocks.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fonts-dejavu-core")
# Opened only when used (remote settings, reminders), so not found by shlibdeps.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcurl4, libnotify4")
include(CPack)
