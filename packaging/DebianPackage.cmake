# The Debian package: `cpack -G DEB` in the build folder makes tovik_VERSION_amd64.deb from the
# install rules, with the prefix /usr, so the udev rule lands in /usr/lib/udev/rules.d where udev
# reads it. The dependencies are computed from the binaries (dpkg-shlibdeps).
set(TOVIK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tovik)
install(FILES debian/copyright DESTINATION ${TOVIK_DOC_DIR})
# The version has no Debian revision, so the package is a native one and its changelog is changelog.gz.
configure_file(debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${CMAKE_CURRENT_BINARY_DIR}/changelog ${changelog}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(tovik_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${TOVIK_DOC_DIR})

set(CPACK_PACKAGE_NAME tovik)
set(CPACK_PACKAGE_VENDOR "The Tovik developers")
set(CPACK_PACKAGE_CONTACT "The Tovik developers <tovik@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure a programmable USB gaming keyboard")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tovik.example.org")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The device library is the package's own, beside the programs' RUNPATH.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# The first line of the package's description is the summary above.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Tovik gives every key of an 84-key programmable USB keyboard its function\n"
       "on both layers (a key, a combination, a macro with recorded delays, an\n"
       "emulated key sequence, a media, mouse, keyboard or power function), keeps\n"
       "catalogues of named combinations, macros and emulations, gives each key\n"
       "its backlight colour, exports and imports profiles, writes all of it to\n"
       "the keyboard, reads it back and updates the keyboard's firmware. It comes\n"
       "with the windowed program Tovik, the command-line tool tovikctl, and a\n"
       "udev rule that lets the logged-in user reach the keyboard.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst
                                       ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The package, unpacked into a temporary root, holds what it should and its programs run there.
# Making it strips and packs the whole build, which a sanitizer build has no use for.
if(TOVIK_BUILD_TESTS AND NOT TOVIK_SANITIZE)
  add_test(NAME packaging_debian
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check-deb.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(packaging_debian PROPERTIES TIMEOUT 600)
endif()
