# Debian source packages, built beside the program (cmake/MediaStack.cmake, cmake/SipStack.cmake).
#
# The source comes through this machine's own apt sources (`apt-get source`, with the deb-src entries
# that scripts/setup adds): whatever mirror, proxy or local cache the machine uses, and apt checks it
# against the archive's signed indexes. The release is pinned, and must be the one installed: the
# program is compiled against that release's headers, and the libraries built with it expect its
# structures.

# Stops the configure step unless the installed binary package comes from source release VERSION.
function(vantuai_require_debian_release BINARY_PACKAGE VERSION OPTION)
    execute_process(COMMAND dpkg-query -W -f=\${source:Version} ${BINARY_PACKAGE}
                    OUTPUT_VARIABLE _installed RESULT_VARIABLE _queried ERROR_QUIET)
    if(NOT _queried EQUAL 0)
        message(FATAL_ERROR "${BINARY_PACKAGE} is not installed (scripts/setup installs it).")
    endif()
    if(NOT _installed STREQUAL VERSION)
        message(FATAL_ERROR
            "The installed ${BINARY_PACKAGE} comes from source ${_installed}; the copy beside the program is "
            "built from ${VERSION} and must be the same release. Update the release in "
            "${CMAKE_CURRENT_FUNCTION_LIST_FILE}'s callers, or configure with -D${OPTION}=OFF.")
    endif()
endfunction()

# Sets OUT_VAR to an ExternalProject DOWNLOAD_COMMAND that fetches source package PACKAGE at VERSION
# and unpacks it, Debian's patch series applied, into the project's source directory.
function(vantuai_debian_source_command OUT_VAR PACKAGE VERSION)
    set(${OUT_VAR} ${CMAKE_COMMAND} -DPACKAGE=${PACKAGE} -DVERSION=${VERSION} -DDESTINATION=<SOURCE_DIR>
        -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/FetchDebianSource.cmake PARENT_SCOPE)
endfunction()

# Debian's hardened build flags, as its own packages are built, without debug information:
# sets <PREFIX>_CFLAGS, _CXXFLAGS, _CPPFLAGS and _LDFLAGS.
function(vantuai_debian_build_flags PREFIX)
    set(_flags_env DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_APPEND=-g0
        DEB_CXXFLAGS_MAINT_APPEND=-g0 "DEB_LDFLAGS_MAINT_APPEND=-Wl,--as-needed")
    foreach(_kind CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_flags_env} dpkg-buildflags --get ${_kind}
                        OUTPUT_VARIABLE _value OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(${PREFIX}_${_kind} "${_value}" PARENT_SCOPE)
    endforeach()
endfunction()
