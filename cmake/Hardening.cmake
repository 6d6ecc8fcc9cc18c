# The program as Debian builds its own packages: the compiler and linker flags of dpkg-buildflags with
# every hardening feature (stack protector, format checks, _FORTIFY_SOURCE=2, read-only relocations
# bound at start: -Wl,-z,relro -Wl,-z,now), on the program, its core library and its web pages module.
# The build type keeps choosing the optimisation and the debug information (dpkg-buildflags' -O2 and
# -g are left out); the package strips its binaries (cmake/Install.cmake). The sanitizer and fuzzing
# builds keep their own instrumentation instead. The rebuilt SIP stack and media library take the same
# flags through their own build (cmake/DebianSource.cmake).
#
# vantuai_harden(<target>...) gives them to the targets named.

option(VANTUAI_HARDENING "Build the program with Debian's hardening flags (dpkg-buildflags)" ON)

include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)

set(VANTUAI_HARDENING_COMPILE_OPTIONS)
set(VANTUAI_HARDENING_LINK_OPTIONS)
if(VANTUAI_HARDENING AND NOT VANTUAI_ASAN AND NOT VANTUAI_TSAN AND NOT VANTUAI_FUZZ)
    vantuai_debian_build_flags(_hardening)
    separate_arguments(_compile UNIX_COMMAND "${_hardening_CXXFLAGS} ${_hardening_CPPFLAGS}")
    foreach(_flag IN LISTS _compile)
        if(_flag MATCHES "^-(O|g)")
            continue()
        elseif(_flag MATCHES "^-D_FORTIFY_SOURCE")
            # The C library's checked functions need optimisation; a Debug build has none.
            list(APPEND VANTUAI_HARDENING_COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:${_flag}>")
        else()
            list(APPEND VANTUAI_HARDENING_COMPILE_OPTIONS "${_flag}")
        endif()
    endforeach()
    separate_arguments(VANTUAI_HARDENING_LINK_OPTIONS UNIX_COMMAND "${_hardening_LDFLAGS}")
    list(REMOVE_ITEM VANTUAI_HARDENING_LINK_OPTIONS -Wl,--as-needed)
    message(STATUS "Hardening: ${VANTUAI_HARDENING_COMPILE_OPTIONS} ${VANTUAI_HARDENING_LINK_OPTIONS}")
endif()

function(vantuai_harden)
    foreach(_target IN LISTS ARGN)
        target_compile_options(${_target} PRIVATE ${VANTUAI_HARDENING_COMPILE_OPTIONS})
        get_target_property(_type ${_target} TYPE)
        if(_type STREQUAL "EXECUTABLE" OR _type STREQUAL "SHARED_LIBRARY" OR _type STREQUAL "MODULE_LIBRARY")
            target_link_options(${_target} PRIVATE ${VANTUAI_HARDENING_LINK_OPTIONS})
        endif()
    endforeach()
endfunction()
