# The Debian package, built by CPack from the install rules (cmake/Install.cmake):
# scripts/package.sh configures a build for it and runs cpack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME flyover)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_CONTACT "${FLYOVER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FLYOVER_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FLYOVER_HOMEPAGE}")
# The dependencies are what dpkg-shlibdeps finds the program linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time fly-over of a fractal landscape")
# Below the synopsis; CPack indents it as Debian's control file wants it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "flyover grows a 256 x 256 fractal landscape, shades it by its slopes and
flies a camera over it in a 320 x 200, 256-colour picture: a textured sky,
the terrain in depth slices from far to near, and a shaded ball hovering
ahead with its shadow on the ground. It is an exact port of a program
written for the PC under MS-DOS.

It flies in a window, in a terminal with coloured half blocks, or headless,
driven by a flight script, writing traces, PNG pictures and animated GIFs.")
include(CPack)
