# Applies a quilt patch series (the lines of PATCHES/series, in order; a line starting with # is
# switched off) to the current directory with patch -p1. Run with cmake -DPATCHES=<dir> -P.
file(STRINGS ${PATCHES}/series _series)
foreach(_patch IN LISTS _series)
    string(STRIP "${_patch}" _patch)
    if(_patch STREQUAL "" OR _patch MATCHES "^#")
        continue()
    endif()
    execute_process(COMMAND patch -p1 -N -s -i ${PATCHES}/${_patch} RESULT_VARIABLE _failed)
    if(_failed)
        message(FATAL_ERROR "patch ${_patch} does not apply")
    endif()
endforeach()
