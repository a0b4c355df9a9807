# SPDX-License-Identifier: MIT
# What `cmake --install` puts where: the two tools, their manual pages and bash completions, the
# format reference with its JSON Schemas, and the telemetry library as the CMake package
# IbtTelemetry (find_package(IbtTelemetry) gives the target IbtTelemetry::telemetry).

include(CMakePackageConfigHelpers)

# The distribution packages' name (Debian's rules allow no underscore) and their maintainer: the
# Debian control file and changelog take both from here.
set(IBT_DISTRIBUTION_NAME ibt-telemetry)
set(IBT_MAINTAINER "ibt_telemetry developers <maintainers@ibt-telemetry.invalid>"
    CACHE STRING "Maintainer of the packages: name <address>")
# Documentation in share/doc/<package name>, where Debian's rules and man pages look for it
# (unless the installer chose another place).
if(CMAKE_INSTALL_DOCDIR STREQUAL "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}")
  set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${IBT_DISTRIBUTION_NAME})
endif()
# Manual pages and the changelog compressed as Debian's rules want them (gzip -9, no time stamp).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(IBT_DEBIAN_DOCS ${CMAKE_CURRENT_LIST_DIR}/debian/docs.py)

set(IBT_PACKAGE_NAME IbtTelemetry)
set(IBT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/${IBT_PACKAGE_NAME})

install(TARGETS sesscan runpick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/src/bin/sesscan-folder/sesscan-folder
        DESTINATION ${CMAKE_INSTALL_BINDIR})
# The headers are the target's file set (src/CMakeLists.txt).
install(TARGETS telemetry EXPORT ${IBT_PACKAGE_NAME}Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT ${IBT_PACKAGE_NAME}Targets NAMESPACE ${IBT_PACKAGE_NAME}::
        DESTINATION ${IBT_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/IbtTelemetryConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/${IBT_PACKAGE_NAME}Config.cmake
                              INSTALL_DESTINATION ${IBT_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/${IBT_PACKAGE_NAME}ConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/${IBT_PACKAGE_NAME}Config.cmake
              ${PROJECT_BINARY_DIR}/${IBT_PACKAGE_NAME}ConfigVersion.cmake
        DESTINATION ${IBT_PACKAGE_DIR})

# Manual pages: the version is filled in from project().
set(compressed_docs)
foreach(page sesscan runpick sesscan-folder)
  set(man ${PROJECT_BINARY_DIR}/man/${page}.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1.in ${man} @ONLY)
  add_custom_command(OUTPUT ${man}.gz COMMAND Python3::Interpreter ${IBT_DEBIAN_DOCS} gzip ${man} ${man}.gz
                     DEPENDS ${man} ${IBT_DEBIAN_DOCS} VERBATIM)
  list(APPEND compressed_docs ${man}.gz)
  install(FILES ${man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
foreach(tool sesscan runpick)
  install(FILES ${PROJECT_SOURCE_DIR}/completions/bash/${tool}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endforeach()

# The Debian changelog of the package, made from CHANGELOG.md.
set(changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND Python3::Interpreter ${IBT_DEBIAN_DOCS} changelog
                           ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${changelog} ${IBT_DISTRIBUTION_NAME}
                           ${PROJECT_VERSION} ${IBT_MAINTAINER}
                   DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${IBT_DEBIAN_DOCS} VERBATIM)
list(APPEND compressed_docs ${changelog})
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})

# The licence in Debian's machine-readable form, which every installation carries.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
              ${PROJECT_SOURCE_DIR}/docs/formats.md ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES
              ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/schema/session.schema.json
              ${PROJECT_SOURCE_DIR}/docs/schema/lap.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/schema)

# The viewer page, with both tools compiled to WebAssembly inside: a build product of
# tools/build-page. Packages made before it was built lack it (and say so when installing).
set(IBT_VIEWER_PAGE ${PROJECT_SOURCE_DIR}/viewer/dist/index.html
    CACHE FILEPATH "The built viewer page (tools/build-page)")
install(CODE "if(NOT EXISTS \"${IBT_VIEWER_PAGE}\")
  message(WARNING \"The viewer page ${IBT_VIEWER_PAGE} is not built (tools/build-page): it is not installed\")
endif()")
install(FILES ${IBT_VIEWER_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/ibt-telemetry/viewer
        OPTIONAL)
