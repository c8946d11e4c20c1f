# `cpack -G DEB` in the build folder makes gatewatch_<version>_<arch>.deb from the install rules.
# The libraries it needs come from dpkg-shlibdeps (dpkg-dev); the rest is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gatewatch)
set(CPACK_PACKAGE_VENDOR "Gatewatch team")
set(CPACK_PACKAGE_CONTACT "Gatewatch team <gatewatch@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 3D action game in a city with a bank, a house and a castle")
set(CPACK_PACKAGE_DESCRIPTION "Ten levels on foot and armed, each with an objective, a weapon loadout,
a countdown clock and a kill quota. Soldiers watch, patrol, hear, see, chase
and shoot. Companions follow your commands, civilians and traffic fill the
streets. Runs on software OpenGL, and `gatewatch --headless --autoplay` lets
the game's own bot play without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, so not found by dpkg-shlibdeps: the window's texts use DejaVu Sans, and SDL and
# libepoxy open libGL and libEGL at run time (which bring Mesa's software renderer with them).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
