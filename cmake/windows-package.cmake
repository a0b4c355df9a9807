# SPDX-License-Identifier: MIT
# The Windows zip: `cpack -G ZIP` in the Windows build gives <project>-<version>-win64.zip with
# both executables, the folder script, the viewer page (viewer.html: open it and drop a
# recording), the README, the format reference, the JSON Schemas of both documents, the licence
# and the third-party notices at its top (the text files named .txt, which Windows opens on a
# double click).
install(TARGETS sesscan runpick RUNTIME DESTINATION . COMPONENT windows_zip)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/src/bin/sesscan-folder/sesscan-folder.ps1
              ${PROJECT_SOURCE_DIR}/docs/formats.md
        DESTINATION . COMPONENT windows_zip)
install(FILES ${PROJECT_SOURCE_DIR}/docs/schema/session.schema.json
              ${PROJECT_SOURCE_DIR}/docs/schema/lap.schema.json
        DESTINATION schema COMPONENT windows_zip)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT windows_zip)
install(FILES ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES DESTINATION . RENAME THIRD-PARTY-NOTICES.txt
        COMPONENT windows_zip)
# A build product of tools/build-page (see cmake/install.cmake).
set(IBT_VIEWER_PAGE ${PROJECT_SOURCE_DIR}/viewer/dist/index.html
    CACHE FILEPATH "The built viewer page (tools/build-page)")
install(CODE "if(NOT EXISTS \"${IBT_VIEWER_PAGE}\")
  message(WARNING \"The viewer page ${IBT_VIEWER_PAGE} is not built (tools/build-page): the zip lacks it\")
endif()" COMPONENT windows_zip)
install(FILES ${IBT_VIEWER_PAGE} DESTINATION . RENAME viewer.html COMPONENT windows_zip OPTIONAL)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-win64")
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL windows_zip)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
include(CPack)
