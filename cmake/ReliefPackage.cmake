# What `make install` and the Debian package (`make deb`, CPack) put where:
# the programs and the window module (from their own CMakeLists rules), the
# sample and the gallery, the page, the manual pages and the docs.

set(RELIEF_PAGE_FILES "" CACHE PATH "A built page (make web) to install in share/relief/page")
option(RELIEF_DEBIAN_PACKAGE "Lay the docs out as a Debian package wants them (compressed, with a changelog)" OFF)

set(RELIEF_DATA_DIR ${CMAKE_INSTALL_DATADIR}/relief)
set(RELIEF_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/relief)

# The sample, to play or trace from share/relief, and the gallery beside it.
install(FILES assets/logo.bin assets/logo.pal assets/sample-source.png DESTINATION ${RELIEF_DATA_DIR})
install(DIRECTORY assets/samples DESTINATION ${RELIEF_DATA_DIR})
if(RELIEF_PAGE_FILES)
  install(DIRECTORY ${RELIEF_PAGE_FILES}/ DESTINATION ${RELIEF_DATA_DIR}/page PATTERN .build EXCLUDE)
endif()

# The README with the pictures and pages it links to, as they lie in the tree.
install(FILES README.md DESTINATION ${RELIEF_DOC_DIR})
install(FILES docs/copyright DESTINATION ${RELIEF_DOC_DIR})
install(DIRECTORY docs/ DESTINATION ${RELIEF_DOC_DIR}/docs
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.gif" PATTERN "man" EXCLUDE PATTERN "copyright" EXCLUDE)

# Manual pages, compressed for the package as Debian wants them.
file(GLOB RELIEF_MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.[1-9])
find_program(RELIEF_GZIP gzip)
foreach(page IN LISTS RELIEF_MAN_PAGES)
  string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section "${page}")
  if(RELIEF_DEBIAN_PACKAGE)
    get_filename_component(name "${page}" NAME)
    set(packed ${PROJECT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${RELIEF_GZIP} -9n -c ${page} > ${packed}
      DEPENDS ${page} VERBATIM)
    list(APPEND RELIEF_PACKED_DOCS ${packed})
    install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  else()
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()

if(NOT RELIEF_DEBIAN_PACKAGE)
  return()
endif()

set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
string(TIMESTAMP RELIEF_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PROJECT_BINARY_DIR}/changelog
  "relief (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Built from the project's own tree by make deb.\n\n"
  " -- Relief developers <relief@example.org>  ${RELIEF_CHANGELOG_DATE}\n")
add_custom_command(OUTPUT ${changelog}
  COMMAND ${RELIEF_GZIP} -9n -c ${PROJECT_BINARY_DIR}/changelog > ${changelog}
  DEPENDS ${PROJECT_BINARY_DIR}/changelog VERBATIM)
list(APPEND RELIEF_PACKED_DOCS ${changelog})
install(FILES ${changelog} DESTINATION ${RELIEF_DOC_DIR})
# Made with the programs, so that CPack's install finds them.
add_custom_target(relief-packed-docs ALL DEPENDS ${RELIEF_PACKED_DOCS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME relief)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Relief developers <relief@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bump-lit logo intro for VGA mode 13, and tools to record and make logos")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Relief is a faithful port of a short DOS logo intro: it loads a palette and\n"
  "a 320 x 200 picture, times a burst of video-memory writes, plays a bump-lit\n"
  "light sweep over the logo and fades it in and out, on its own emulated VGA\n"
  "adapter and DOS run-time, in a window. relief-tool plays, records (GIF, PNG,\n"
  "video), traces, converts pictures into logos and exports the intro as a web\n"
  "page. The sample logo and a gallery of more are in /usr/share/relief.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Worked out from the binaries; ffmpeg only for video, so only suggested.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
