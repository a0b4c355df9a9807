# SPDX-License-Identifier: MIT
# Tests of what users get: the JSON Schemas against real documents, the manual pages, the bash
# completions, the installed CMake package and the Debian package.

# Debian's python3 (with its python3-jsonschema) before any other on the PATH.
find_program(IBT_DEBIAN_PYTHON NAMES python3 HINTS /usr/bin)
set(IBT_TEST_WORK ${PROJECT_BINARY_DIR}/test-work)
set(IBT_SCHEMA_DIR ${PROJECT_SOURCE_DIR}/docs/schema)
# IBT_EXAMPLES_DIR: the example recordings and documents, as tests/CMakeLists.txt sets it.

add_test(NAME schema_generated
         COMMAND ${IBT_DEBIAN_PYTHON} ${PROJECT_SOURCE_DIR}/tests/schema/validate_documents.py
                 ${IBT_SCHEMA_DIR} generated $<TARGET_FILE_DIR:sesscan> $<TARGET_FILE:ibtgen>
                 ${IBT_TEST_WORK}/schema)
if(EXISTS "${IBT_EXAMPLES_DIR}/expected")
  add_test(NAME schema_examples
           COMMAND ${IBT_DEBIAN_PYTHON} ${PROJECT_SOURCE_DIR}/tests/schema/validate_documents.py
                   ${IBT_SCHEMA_DIR} examples ${IBT_EXAMPLES_DIR}/expected)
else()
  message(STATUS "Example documents not found at ${IBT_EXAMPLES_DIR}: their schema test is skipped")
endif()

add_test(NAME format_reference_excerpts
         COMMAND ${IBT_DEBIAN_PYTHON} ${PROJECT_SOURCE_DIR}/tests/docs/excerpts_test.py
                 ${PROJECT_SOURCE_DIR}/docs/formats.md $<TARGET_FILE_DIR:sesscan>
                 $<TARGET_FILE:ibtgen> ${IBT_TEST_WORK}/excerpts)
add_test(NAME man_pages COMMAND ${PROJECT_SOURCE_DIR}/tests/docs/man_lint.sh
                                ${PROJECT_BINARY_DIR}/man/sesscan.1
                                ${PROJECT_BINARY_DIR}/man/runpick.1
                                ${PROJECT_BINARY_DIR}/man/sesscan-folder.1)
add_test(NAME sesscan_folder
         COMMAND ${PROJECT_SOURCE_DIR}/tests/tools/sesscan_folder_test.sh
                 ${PROJECT_SOURCE_DIR}/src/bin/sesscan-folder/sesscan-folder
                 $<TARGET_FILE_DIR:sesscan> $<TARGET_FILE:ibtgen> ${IBT_TEST_WORK}/sesscan-folder)
add_test(NAME bash_completion COMMAND ${PROJECT_SOURCE_DIR}/tests/docs/completion_test.sh
                                      ${PROJECT_SOURCE_DIR}/completions/bash)

# The installed package and the .deb hold the build's own binaries; a sanitized build's need the
# sanitizer runtime in every consumer, so these run in the plain builds only.
if(NOT IBT_SANITIZE)
  add_test(NAME package_consumer
           COMMAND ${PROJECT_SOURCE_DIR}/tests/package/run_consumer.sh package ${PROJECT_SOURCE_DIR}
                   ${PROJECT_BINARY_DIR} $<TARGET_FILE:ibtgen> ${IBT_TEST_WORK}/consumer)
  add_test(NAME package_deb
           COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check_deb.sh ${PROJECT_BINARY_DIR}
                   $<TARGET_FILE:ibtgen> ${IBT_TEST_WORK}/deb ${IBT_EXAMPLES_DIR})
  # Both install the whole build; one at a time.
  set_tests_properties(package_consumer package_deb PROPERTIES RESOURCE_LOCK install_tree)
  # The library added to another project's build from the source tree, as a subdirectory and
  # through FetchContent; each builds the library anew, with the consumer's compiler settings.
  foreach(mode subdirectory fetchcontent)
    add_test(NAME package_consumer_${mode}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/package/run_consumer.sh ${mode}
                     ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} $<TARGET_FILE:ibtgen>
                     ${IBT_TEST_WORK}/consumer_${mode})
  endforeach()
endif()
