# The Debian package, made by `cpack -G DEB` in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh). Its dependencies are worked out by
# dpkg-shlibdeps from the libraries the programs link, as Debian's own packages' are.
# The Windows build makes a zip instead (`cpack -G ZIP`, scripts/package.sh windows): both
# programs and zemt.dll, which need nothing else (the compiler's runtime and libdeflate are
# linked in).
set(CPACK_PACKAGE_NAME dorvane)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME "dorvane-${PROJECT_VERSION}-windows-x86_64")
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Dorvane maintainers")
set(CPACK_PACKAGE_CONTACT "Dorvane maintainers <maintainers@users.noreply.c-seed-d429ccb0.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unpacker for a game's PKG archives and ZL files")
# Kept under 80 columns a line, as Debian's tools show it.
set(CPACK_PACKAGE_DESCRIPTION
    "Dorvane unpacks a game's data files: a PKG archive (a tree of groups and
items, stored plain or compressed) or a single ZL compressed file. It
recreates the tree in a folder of your choice, listing every group and file
as it goes, and never writes outside that folder.
.
This package holds the window program dorvane, the command-line program
dorvane-cli and the zemt decompression library.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own Russian texts for the window's standard buttons and dialogs: loaded, not linked, so
# no library's dependency brings them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# zemt is installed with its header for other programs: its shlibs entry lets their packages
# depend on this one.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
