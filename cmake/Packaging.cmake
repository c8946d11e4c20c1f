# `cpack -G DEB` in the build folder makes gatewatch_<version>_<arch>.deb from the install rules.
# The libraries it needs come from dpkg-shlibdeps (dpkg-dev); the rest is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gatewatch)
set(CPACK_PACKAGE_VENDOR "Gatewatch team")
set(CPACK_PACKAGE_CONTACT "Gatewatch team <gatewatch@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 3D action game in a city with a bank, a house and a castle")
set(CPACK_PACKAGE_DESCRIPTION
  "Ten levels on foot and armed, each with an objective, a weapon loadout, a countdown clock and a\n"
  "kill quota; soldiers that watch, patrol, hear, see, chase and shoot, companions you command,\n"
  "civilians and traffic. Runs on software OpenGL; `gatewatch --headless --autoplay` lets the\n"
  "game's own bot play without a display.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's texts use DejaVu Sans; the window needs an OpenGL driver (software Mesa will do).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
