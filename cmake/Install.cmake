# What `cmake --install` puts where under CMAKE_INSTALL_PREFIX: the program,
# its man page and bash completion, the desktop entry with its icons, the
# AppStream metainfo, the xscreensaver entry and the documentation.
include(GNUInstallDirs)

# The day PROJECT_VERSION was released, for the metainfo and the man page:
# raise both together.
set(FLYOVER_RELEASE_DATE 2026-12-24)
# The home page is a placeholder until the project has a public one; the
# metainfo's screenshot is named from it, and the AppStream id (which names
# the desktop entry too) is its host reversed: change them together.
set(FLYOVER_HOMEPAGE "https://flyover.example/" CACHE STRING
    "The project's home page, named in the AppStream metainfo and the package")
set(FLYOVER_APPSTREAM_ID example.flyover.flyover)
set(FLYOVER_SCREENSHOT_URL "${FLYOVER_HOMEPAGE}docs/flight.png")
# The window's class is the desktop id, so that task bars pair the two.
if(TARGET flyover_window)
  target_compile_definitions(flyover_window PRIVATE FLYOVER_DESKTOP_ID="${FLYOVER_APPSTREAM_ID}")
endif()
option(FLYOVER_DEBIAN_PACKAGE
       "Install the files as a Debian package holds them: the man page gzipped, copyright and changelog beside the docs"
       OFF)

# Made in the build folder: the man page and the bash completion from the
# option table (by flyover_manual, which links the table and is not
# installed), and the metainfo with this version.
set(FLYOVER_SHARE ${CMAKE_CURRENT_BINARY_DIR}/share)
add_custom_command(
  OUTPUT ${FLYOVER_SHARE}/flyover.6
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FLYOVER_SHARE}
  COMMAND flyover_manual man ${FLYOVER_SHARE}/flyover.6 ${FLYOVER_RELEASE_DATE}
          ${CMAKE_INSTALL_FULL_DOCDIR}
  DEPENDS flyover_manual
  COMMENT "Writing the man page from the option table"
  VERBATIM)
add_custom_command(
  OUTPUT ${FLYOVER_SHARE}/flyover.bash-completion
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FLYOVER_SHARE}
  COMMAND flyover_manual bash-completion ${FLYOVER_SHARE}/flyover.bash-completion
  DEPENDS flyover_manual
  COMMENT "Writing the bash completion from the option table"
  VERBATIM)
set(FLYOVER_MAN_PAGE ${FLYOVER_SHARE}/flyover.6)
if(FLYOVER_DEBIAN_PACKAGE)
  # gzip -n: no name or time stamp, so the same page gives the same bytes.
  add_custom_command(
    OUTPUT ${FLYOVER_SHARE}/flyover.6.gz
    COMMAND gzip -9nkf ${FLYOVER_SHARE}/flyover.6
    DEPENDS ${FLYOVER_SHARE}/flyover.6
    VERBATIM)
  set(FLYOVER_MAN_PAGE ${FLYOVER_SHARE}/flyover.6.gz)
endif()
# A cross build cannot run the tool it builds: there the pages are made
# only when asked for (the target flyover_share, with CMAKE_CROSSCOMPILING_EMULATOR).
if(CMAKE_CROSSCOMPILING)
  set(FLYOVER_SHARE_ALL "")
else()
  set(FLYOVER_SHARE_ALL ALL)
endif()
add_custom_target(flyover_share ${FLYOVER_SHARE_ALL}
  DEPENDS ${FLYOVER_MAN_PAGE} ${FLYOVER_SHARE}/flyover.bash-completion)
configure_file(packaging/flyover.metainfo.xml.in
               ${FLYOVER_SHARE}/${FLYOVER_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(packaging/flyover.desktop.in ${FLYOVER_SHARE}/${FLYOVER_APPSTREAM_ID}.desktop @ONLY)

install(TARGETS flyover RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${FLYOVER_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${FLYOVER_SHARE}/flyover.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME flyover)
install(FILES ${FLYOVER_SHARE}/${FLYOVER_APPSTREAM_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES packaging/icons/flyover-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME flyover.png)
endforeach()
install(FILES ${FLYOVER_SHARE}/${FLYOVER_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Where xscreensaver reads the settings of its hacks (on Debian
# /usr/share/xscreensaver/config); the hack itself is the program on the PATH.
install(FILES packaging/flyover.xscreensaver.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config RENAME flyover.xml)
file(GLOB FLYOVER_GUIDES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.md)
install(FILES README.md ${FLYOVER_GUIDES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pictures README shows, where its links find them beside it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md)
file(READ README.md FLYOVER_README)
string(REGEX MATCHALL "docs/[A-Za-z0-9_.-]+\\.(png|jpg|gif)" FLYOVER_README_PICTURES
       "${FLYOVER_README}")
list(REMOVE_DUPLICATES FLYOVER_README_PICTURES)
install(FILES ${FLYOVER_README_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

if(FLYOVER_DEBIAN_PACKAGE)
  # The changelog of a native Debian package, one entry for this version.
  if(NOT FLYOVER_MAINTAINER)
    message(FATAL_ERROR "FLYOVER_DEBIAN_PACKAGE needs FLYOVER_MAINTAINER (\"Name <address>\")")
  endif()
  execute_process(COMMAND date -u -R -d "${FLYOVER_RELEASE_DATE} 12:00"
                  OUTPUT_VARIABLE FLYOVER_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  configure_file(packaging/debian-changelog.in ${FLYOVER_SHARE}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${FLYOVER_SHARE}/changelog.gz
    COMMAND gzip -9nkf ${FLYOVER_SHARE}/changelog
    DEPENDS ${FLYOVER_SHARE}/changelog
    VERBATIM)
  add_custom_target(flyover_changelog ALL DEPENDS ${FLYOVER_SHARE}/changelog.gz)
  install(FILES packaging/copyright ${FLYOVER_SHARE}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
