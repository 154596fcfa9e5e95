# The Debian packages, dorvane and libzemt-dev, made by `cpack -G DEB` in a build configured
# with -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh). Their dependencies are worked out by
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

# Two packages, one an install component each, as Debian splits a library: dorvane (the
# programs, the zemt library they load, the desktop's files, the pages) and libzemt-dev (zemt's
# header and the link that programs of one's own build against), which needs the library of the
# very same build.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL main dev)
set(CPACK_DEBIAN_MAIN_PACKAGE_NAME dorvane)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libzemt-dev)
set(CPACK_COMPONENT_DEV_DEPENDS main)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# CPack puts this summary before every package's description unless it is CPack's own default
# text: so it is that text, and each description below starts with its package's own summary.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
# Kept under 80 columns a line, as Debian's tools show it.
set(CPACK_DEBIAN_MAIN_DESCRIPTION
    "unpacker for a game's PKG archives and ZL files
Dorvane unpacks a game's data files: a PKG archive (a tree of groups and
items, stored plain or compressed) or a single ZL compressed file. It
recreates the tree in a folder of your choice, listing every group and file
as it goes, and never writes outside that folder.
.
This package holds the window program dorvane, the command-line program
dorvane-cli and the zemt decompression library; libzemt-dev holds what
building programs of your own against zemt takes.")
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "development files for zemt, Dorvane's decompression library
zemt's two C calls unpack the ZL01 and ZL02 data of a game's PKG archives
and ZL files.
.
This package holds the header zemt.h and the link libzemt.so that a program
compiles and links against (cc prog.c -lzemt). The library itself is in
the package dorvane.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_MAIN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded or started, not linked, so no library's dependency brings them: Qt's own Russian texts
# for the window's standard buttons and dialogs, and xdg-open, which opens the destination
# folder in the file manager after a run.
set(CPACK_DEBIAN_MAIN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
# zemt is installed with its header for other programs: its shlibs entry lets their packages
# depend on this one.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# Each package's copyright file, in Debian's machine-readable form.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_MAIN_PACKAGE_NAME} COMPONENT main)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_DEV_PACKAGE_NAME} COMPONENT dev)
include(CPack)
