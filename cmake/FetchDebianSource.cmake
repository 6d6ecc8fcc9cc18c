# Fetches Debian source package PACKAGE at VERSION through the machine's apt sources and unpacks it,
# with Debian's patch series applied, into DESTINATION (emptied first).
# Run with cmake -DPACKAGE=<source> -DVERSION=<version> -DDESTINATION=<dir> -P, in a working directory
# that keeps the downloaded files (a second run that finds them does not download again).
string(REGEX REPLACE "^[0-9]+:" "" _plain_version "${VERSION}") # the file names carry no epoch
set(_dsc ${PACKAGE}_${_plain_version}.dsc)
if(NOT EXISTS ${_dsc})
    execute_process(COMMAND apt-get source --download-only ${PACKAGE}=${VERSION} RESULT_VARIABLE _failed)
    if(_failed)
        message(FATAL_ERROR
            "apt-get source ${PACKAGE}=${VERSION} failed. The machine's apt sources need deb-src entries for "
            "the release (scripts/setup adds them and runs apt-get update).")
    endif()
endif()
file(REMOVE_RECURSE unpacked)
# dpkg-source checks the files against the .dsc's hashes and applies Debian's patches.
execute_process(COMMAND dpkg-source -x ${_dsc} unpacked RESULT_VARIABLE _failed)
if(_failed)
    message(FATAL_ERROR "dpkg-source could not unpack ${_dsc}")
endif()
file(REMOVE_RECURSE ${DESTINATION})
file(COPY unpacked/ DESTINATION ${DESTINATION})
file(REMOVE_RECURSE unpacked)
