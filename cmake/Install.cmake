# Installing and packaging: `cmake --install build --prefix P` puts the program in P/bin, the
# generated assets in P/share/pinyin-pets and the launcher entry and icons where the desktop
# looks for them; `cpack` in the build folder makes a .deb of the same tree.

install(TARGETS pinyin-pets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PP_ASSET_DIR}/ DESTINATION ${PP_INSTALL_ASSET_DIR}
        PATTERN ".speech-clips" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pinyin-pets.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${PP_ASSET_DIR}/icon/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME pinyin-pets.png)
endforeach()

set(CPACK_PACKAGE_NAME pinyin-pets)
set(CPACK_PACKAGE_VENDOR "Pinyin Pets")
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Learn Chinese pinyin with pets: a game for young children")
set(CPACK_PACKAGE_CONTACT "Pinyin Pets developers <pinyin-pets@localhost>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries come from dpkg-shlibdeps; the fonts are read at run time by path, and
# aubio is opened at run time (when listening starts), so neither is seen by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-sil-andika, fonts-arphic-ukai, fonts-dejavu-core, libaubio5")
include(CPack)
