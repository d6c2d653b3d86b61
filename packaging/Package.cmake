# Packages of the game (./dev package): a Debian package, whose dependencies dpkg-shlibdeps
# reads off the binaries, and a relocatable .tar.gz (bin/, share/qandan/content beside it).
set(CPACK_PACKAGE_NAME "qandan")
set(CPACK_PACKAGE_VENDOR "Qandan")
set(CPACK_PACKAGE_CONTACT "Qandan developers <dev@qandan.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Story-driven Persian match-3 game")
set(CPACK_PACKAGE_DESCRIPTION "Match sweets on a board of Persian sweets and foods, earn stars and coins, and renovate a house while its story plays. The Persian interface reads right to left.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://qandan.invalid")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts are data, not libraries: the Persian text needs a face with Arabic script, and the
# music a General MIDI SoundFont.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-dejavu-core, fontconfig, timgm6mb-soundfont")
include(CPack)
