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
# sets <PREFIX>_CFLAGS, _CXXFLAGS, _CPPFLAGS and _LDFLAGS. Asked from the source directory, whose path
# the flags map to "." in the compiled files.
function(vantuai_debian_build_flags PREFIX)
    set(_flags_env DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_APPEND=-g0
        DEB_CXXFLAGS_MAINT_APPEND=-g0 "DEB_LDFLAGS_MAINT_APPEND=-Wl,--as-needed")
    foreach(_kind CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_flags_env} dpkg-buildflags --get ${_kind}
                        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                        OUTPUT_VARIABLE _value OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(${PREFIX}_${_kind} "${_value}" PARENT_SCOPE)
    endforeach()
endfunction()

# Sets OUT_VAR to the CMake arguments that give a package's own build this build's compiler launcher
# (ccache), when there is one.
function(vantuai_external_launcher OUT_VAR)
    set(_launcher)
    if(CCACHE_PROGRAM)
        set(_launcher -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM} -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
    endif()
    set(${OUT_VAR} ${_launcher} PARENT_SCOPE)
endfunction()

# Makes INTERFACE_TARGET link the shared library at LIBRARY (built by EXTERNAL_PROJECT, which puts it
# beside the program) under SONAME, and define DEFINITION for the code that links it.
function(vantuai_link_library_beside_program INTERFACE_TARGET EXTERNAL_PROJECT LIBRARY SONAME DEFINITION)
    add_library(${INTERFACE_TARGET}_library SHARED IMPORTED GLOBAL)
    set_target_properties(${INTERFACE_TARGET}_library PROPERTIES IMPORTED_LOCATION ${LIBRARY} IMPORTED_SONAME ${SONAME})
    add_dependencies(${INTERFACE_TARGET}_library ${EXTERNAL_PROJECT})
    target_link_libraries(${INTERFACE_TARGET} INTERFACE ${INTERFACE_TARGET}_library)
    target_compile_definitions(${INTERFACE_TARGET} INTERFACE ${DEFINITION})
endfunction()

# Sets OUT_VAR to an ExternalProject INSTALL_COMMAND that puts the built library FROM at TO as a new
# file (copied beside it, then renamed over it): a program or test that has the old one mapped keeps
# it, where a copy into the same file would change the code under its feet.
function(vantuai_replace_library_command OUT_VAR FROM TO)
    set(${OUT_VAR} ${CMAKE_COMMAND} -E copy ${FROM} ${TO}.new COMMAND ${CMAKE_COMMAND} -E rename ${TO}.new ${TO}
        PARENT_SCOPE)
endfunction()
