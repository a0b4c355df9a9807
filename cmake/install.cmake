# What `cmake --install` puts where: the two tools, their manual pages and bash completions, the
# format reference with its JSON Schemas, and the telemetry library as the CMake package
# IbtTelemetry (find_package(IbtTelemetry) gives the target IbtTelemetry::telemetry).

include(CMakePackageConfigHelpers)

set(IBT_PACKAGE_NAME IbtTelemetry)
set(IBT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/${IBT_PACKAGE_NAME})

install(TARGETS sesscan runpick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
foreach(page sesscan runpick)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/completions/bash/${page}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
              ${PROJECT_SOURCE_DIR}/docs/formats.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/schema/session.schema.json
              ${PROJECT_SOURCE_DIR}/docs/schema/lap.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/schema)
