# `cpack` in the build folder makes fotarium_<version>_<arch>.deb, installing
# under /usr. Its dependencies come from a scan of the programs' shared
# libraries (dpkg-shlibdeps), so they follow what the build really links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fotarium)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lanternwick Software")
set(CPACK_PACKAGE_CONTACT "Lanternwick Software <fotarium@example.com>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://www.example.com/fotarium/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop picture catalogue for large photo collections")
set(CPACK_PACKAGE_DESCRIPTION "Fotarium finds the pictures in a folder and its sub-folders and records
each new one in a catalogue, which you browse in two grids beside a large
picture area, with a slideshow, duplicate tagging, deleting and printing.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
