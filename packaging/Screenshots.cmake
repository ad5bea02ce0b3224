# The software centre's screenshots: pictures of the real windows that tovik_screenshots draws, kept
# in packaging/screenshots/ and named in the AppStream file by their address in the repository.
# `cmake --build build --target update_screenshots` draws them again (after a window changed) and
# writes their sizes into the AppStream file.
set(TOVIK_SCREENSHOT_DIR ${CMAKE_CURRENT_SOURCE_DIR}/screenshots)
file(GLOB screenshot_pictures CONFIGURE_DEPENDS ${TOVIK_SCREENSHOT_DIR}/*.png)
install(FILES ${screenshot_pictures} DESTINATION ${CMAKE_INSTALL_DATADIR}/tovik/screenshots)

set(screenshot_script ${CMAKE_CURRENT_SOURCE_DIR}/ScreenshotPictures.cmake)
set(screenshot_args -DMETAINFO=${CMAKE_CURRENT_SOURCE_DIR}/io.tovik.Tovik.metainfo.xml.in
                    -DPICTURES=${TOVIK_SCREENSHOT_DIR} -DBASE_URL=${TOVIK_SCREENSHOT_BASE_URL})
if(TARGET tovik_screenshots)
  add_custom_target(
    update_screenshots
    COMMAND ${CMAKE_COMMAND} ${screenshot_args} -DPROGRAM=$<TARGET_FILE:tovik_screenshots>
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/screenshots-update -DMODE=update -P ${screenshot_script}
    DEPENDS tovik_screenshots
    COMMENT "Drawing the AppStream screenshots again into packaging/screenshots/"
    VERBATIM)
  # The pictures are the same in every build; the sanitizer build checks the windows in their own tests.
  if(TOVIK_BUILD_TESTS AND NOT TOVIK_SANITIZE)
    add_test(NAME packaging_screenshots
             COMMAND ${CMAKE_COMMAND} ${screenshot_args} -DPROGRAM=$<TARGET_FILE:tovik_screenshots> -DMODE=check
                     -P ${screenshot_script})
    set_tests_properties(packaging_screenshots PROPERTIES TIMEOUT 300)
  endif()
endif()
