# CPack post-build step of the Debian package (cmake/Install.cmake). CPack's DEB generator writes a
# postinst and a postrm that run ldconfig whenever a shared library lies below /usr/lib, also for
# /usr/lib/vantuai, a private directory that the dynamic linker's cache never reads (the program finds
# the libraries beside it through its run path $ORIGIN). The package needs no maintainer script, so
# each package built is unpacked and packed again without them. A script that does more than
# ldconfig stops the packaging instead of being dropped.
foreach(_package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT _package MATCHES "\\.deb$")
        continue()
    endif()
    set(_tree ${CPACK_TOPLEVEL_DIRECTORY}/without-ldconfig)
    file(REMOVE_RECURSE ${_tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${_package} ${_tree} COMMAND_ERROR_IS_FATAL ANY)
    set(_dropped)
    foreach(_script postinst postrm)
        set(_file ${_tree}/DEBIAN/${_script})
        if(NOT EXISTS ${_file})
            continue()
        endif()
        file(READ ${_file} _text)
        string(REGEX REPLACE "#![^\n]*|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|ldconfig|fi|[ \t\n]" "" _rest "${_text}")
        if(NOT _rest STREQUAL "")
            message(FATAL_ERROR "${_package}: its ${_script} does more than run ldconfig:\n${_text}")
        endif()
        file(REMOVE ${_file})
        list(APPEND _dropped ${_script})
    endforeach()
    if(_dropped)
        execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${_tree} ${_package}
                        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
        message(STATUS "CPack: ${_package} without its ldconfig scripts (${_dropped})")
    endif()
    file(REMOVE_RECURSE ${_tree})
endforeach()
