# Desktop integration and the Debian package: the icon in every size a panel asks for, the menu
# entry and AppStream metadata named by the application id, the manual page, the documents, and
# CPack's DEB settings. Included from the root CMakeLists.txt after the install rules of the
# program folder (<prefix>/lib/somnicue, with a link in <prefix>/bin).
#
# `make package` (or `cpack -G DEB` in a Release build folder) makes somnicue_<version>_<arch>.deb.

if(NOT DEFINED SOMNICUE_APP_ID)
    set(SOMNICUE_APP_ID "org.somnicue.Somnicue" CACHE STRING
        "Reverse-DNS application id: names the menu entry, the AppStream metadata and the icon")
endif()
if(NOT DEFINED SOMNICUE_WEB_HOST)
    set(SOMNICUE_WEB_HOST "https://somnicue.org" CACHE STRING "The program's web site")
endif()
string(REGEX REPLACE "^[a-z]+://([^/]+).*$" "\\1" SOMNICUE_WEB_DOMAIN "${SOMNICUE_WEB_HOST}")
if(NOT DEFINED SOMNICUE_PACKAGE_MAINTAINER)
    set(SOMNICUE_PACKAGE_MAINTAINER "Somnicue developers <developers@${SOMNICUE_WEB_DOMAIN}>"
        CACHE STRING "Maintainer named in the Debian package")
endif()

# The date of this release, in the forms the metadata, the manual page and the changelog use.
set(SOMNICUE_RELEASE_DATE "2026-12-13")
set(SOMNICUE_RELEASE_DATE_RFC2822 "Sun, 13 Dec 2026 12:00:00 +0000")

set(somnicue_gen ${CMAKE_BINARY_DIR}/packaging)
set(somnicue_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/somnicue)

# Icons: the SVG as drawn, and PNGs for panels and menus that do not draw SVG, made at build time.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) draws the icons; "
                        "run scripts/install-deps")
endif()
set(somnicue_icon ${PROJECT_SOURCE_DIR}/data/icons/somnicue.svg)
set(somnicue_generated)
foreach(size 16 22 24 32 48 64 128 256)
    set(folder ${somnicue_gen}/icons/${size}x${size}/apps)
    set(png ${folder}/${SOMNICUE_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${somnicue_icon}
        DEPENDS ${somnicue_icon}
        COMMENT "Drawing the ${size} px icon"
        VERBATIM)
    list(APPEND somnicue_generated ${png})
endforeach()

# Texts with the id, host, version and date filled in.
configure_file(packaging/somnicue.desktop.in ${somnicue_gen}/${SOMNICUE_APP_ID}.desktop @ONLY)
configure_file(packaging/somnicue.metainfo.xml.in
               ${somnicue_gen}/${SOMNICUE_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/somnicue.1.in ${somnicue_gen}/man/somnicue.1 @ONLY)
configure_file(packaging/changelog.in ${somnicue_gen}/doc/changelog @ONLY)
configure_file(packaging/copyright.in ${somnicue_gen}/doc/copyright @ONLY)

# Debian wants the manual page and the changelog compressed, reproducibly (-n: no name or time).
foreach(text man/somnicue.1 doc/changelog)
    add_custom_command(OUTPUT ${somnicue_gen}/${text}.gz
        COMMAND gzip -9nkf ${somnicue_gen}/${text}
        DEPENDS ${somnicue_gen}/${text}
        VERBATIM)
    list(APPEND somnicue_generated ${somnicue_gen}/${text}.gz)
endforeach()

add_custom_target(somnicue_desktop_files ALL DEPENDS ${somnicue_generated})

install(DIRECTORY ${somnicue_gen}/icons/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
install(FILES ${somnicue_icon} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
        RENAME ${SOMNICUE_APP_ID}.svg)
install(FILES ${somnicue_gen}/${SOMNICUE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${somnicue_gen}/${SOMNICUE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${somnicue_gen}/man/somnicue.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md ${somnicue_gen}/doc/changelog.gz ${somnicue_gen}/doc/copyright
        DESTINATION ${somnicue_docdir})

# The Debian package, made from the install rules above. Verbatim: the texts below keep their quotes.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME somnicue)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Somnicue developers")
set(CPACK_PACKAGE_CONTACT "${SOMNICUE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chimes and spoken cues at night for lucid dreaming")
set(CPACK_PACKAGE_DESCRIPTION
    "Somnicue helps you train yourself to dream lucidly. Engaged at bedtime, it
waits some hours, then at randomised times during the night plays a short
chime and a spoken suggestion such as \"you are dreaming\", a set number of
times, and then disengages by itself.

It lives in the system tray, keeps its settings in one INI file, shows an
event history and writes an operations log. Your own chimes and messages
(MP3 files) can be added beside the ones it ships.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SOMNICUE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SOMNICUE_WEB_HOST}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries from what the binaries link; the media layer's plug-ins are loaded at run time, so
# they are named here: playbin and the converters (base), the MP3 decoder (good), an audio sink.
# The window and tray icons are PNGs drawn at build time, so Qt's SVG support is not needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio | gstreamer1.0-alsa")
# The volume mixer that "Open volume mixer.." starts.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pavucontrol | pavucontrol-qt")

include(CPack)
