# SPDX-License-Identifier: MIT
# Packages made by `cpack` from the install rules: a Debian package and a tarball on Linux.
# Every package file is named <project>-<version>-<system> (the .deb keeps Debian's own form),
# so further generators only need adding to CPACK_GENERATOR.

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "ibt_telemetry developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of at most 80 columns, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION "\
sesscan analyses a whole IBT telemetry recording (laps, samples, braking zones,
lap summaries, sector times, a track outline) and writes one session document
in JSON. runpick extracts a single lap with positions and GPS bounds as a
compact lap document. Also included: manual pages, bash completions, the format
reference with JSON Schemas of both documents, and the core library as the
CMake package IbtTelemetry.")
set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB TGZ)
endif()

# Debian: ibt-telemetry_<version>_<arch>.deb, runtime dependencies found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_NAME ${IBT_DISTRIBUTION_NAME})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${IBT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Completion is what a user of the shell expects; without the package it silently does nothing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS jq)

include(CPack)
