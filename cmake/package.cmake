# The Debian package, made by CPack's DEB generator from the install layout
# above, so the package and `cmake --install` cannot drift apart. Shared
# library dependencies are worked out by dpkg-shlibdeps from the binaries.
#
#   tools/make-deb.sh      builds build-deb/kesmira_<version>-<revision>_<arch>.deb

set(KESMIRA_PACKAGE_MAINTAINER "Kesmira developers <packages@kesmira.example>" CACHE STRING
    "Maintainer of the Debian package (name <address>)")
set(KESMIRA_PACKAGE_HOMEPAGE "https://www.kesmira.example/" CACHE STRING
    "Home page named by the Debian package")
set(KESMIRA_DEBIAN_REVISION "1" CACHE STRING "Debian revision of the package")
set(KESMIRA_DEBIAN_VERSION "${PROJECT_VERSION}-${KESMIRA_DEBIAN_REVISION}")

# What Debian asks of every package beyond the program's own files: the
# copyright and the package's change log. A component of their own that a
# plain `cmake --install` leaves out.
string(TIMESTAMP KESMIRA_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(_kesmira_debian_dir ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${_kesmira_debian_dir}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${_kesmira_debian_dir}/changelog.Debian @ONLY)
execute_process(COMMAND gzip -9nc ${_kesmira_debian_dir}/changelog.Debian
                OUTPUT_FILE ${_kesmira_debian_dir}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${_kesmira_debian_dir}/copyright ${_kesmira_debian_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kesmira COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kesmira COMPONENT debian EXCLUDE_FROM_ALL)

# The program's files and the Debian ones go into one package.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_NAME kesmira)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_NAME kesmira)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KESMIRA_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESMIRA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KESMIRA_PACKAGE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "launcher of free online films, TV series and live TV")
# CPack puts the summary above the long description as its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kesmira is a small desktop launcher for free online films, TV series and
live TV channels. One skinned, always-on-top window carries a row of category
buttons; each drops down a menu of titles, sources, parts and episodes.
Choosing a title hands its stream address or playlist to the desktop's
registered handler, so the user's own media player plays it.
.
The package also has kesmira-catalog, which lists the catalog, exports it as
an M3U or XSPF playlist and checks its links.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program needs at run time that no library pulls in: the desktop's
# opener (GIO, loaded on the first open, and xdg-open) and its file types
# (playlists are typed by extension on any desktop), and the faces the
# windows' fonts are mapped to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libglib2.0-0, xdg-utils, libfile-mimeinfo-perl, shared-mime-info, fonts-arphic-uming, fonts-liberation2 | fonts-liberation")
# Qt's Chinese button captions, and Wayland sessions without XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
