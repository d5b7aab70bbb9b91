# SPDX-License-Identifier: MIT
# Debian packages from CPack (`cpack -G DEB` in a shared build):
#   libvz1    the shared libraries and vzview;
#   libvz-dev headers, the CMake package, vz.pc, the .so links and, when
#             VZ_PACKAGE_STATIC_BUILD names a static build of the same sources
#             (configured with -DVZ_BUILD_VIEWER=OFF), its static libraries.
# Both are installed under /usr. Depends are written out: they are the Debian
# packages of the libraries the toolkit links (see THIRD-PARTY.md).
set(VZ_PACKAGE_STATIC_BUILD "" CACHE PATH "A static build whose libraries go into the -dev package")

set(CPACK_PACKAGE_NAME vz)
set(CPACK_PACKAGE_VENDOR "VZ developers")
set(CPACK_PACKAGE_CONTACT "VZ developers <vz-devel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Retained-mode 3-D graphics toolkit on FLTK and OpenGL")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvz1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS
    "libc6, libstdc++6, libfltk1.3, libfltk-gl1.3, libgl1, libglu1-mesa, libegl1, libx11-6, libpng16-16, libjpeg62-turbo, zlib1g, libassimp5, libfreetype6, libfontconfig1")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvz-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "libvz1 (= ${PROJECT_VERSION}), libfltk1.3-dev, libgl-dev, libglu1-mesa-dev, libegl-dev, libx11-dev, libpng-dev, libjpeg-dev, zlib1g-dev, libassimp-dev, libfreetype-dev, libfontconfig-dev")
# The libraries' own package runs ldconfig when it comes and goes.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
if(VZ_PACKAGE_STATIC_BUILD)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${VZ_PACKAGE_STATIC_BUILD};VZ;ALL;/" "${CMAKE_BINARY_DIR};VZ;ALL;/")
endif()

# Debian's copyright file, from the licence and the third-party notices.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE vz_license)
file(READ ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md vz_third_party)
file(WRITE ${CMAKE_BINARY_DIR}/package/copyright
     "VZ toolkit ${PROJECT_VERSION}\n\n${vz_license}\n\n${vz_third_party}")
install(FILES ${CMAKE_BINARY_DIR}/package/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libvz1 COMPONENT Runtime)
install(FILES ${CMAKE_BINARY_DIR}/package/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libvz-dev COMPONENT Development)
include(CPack)
