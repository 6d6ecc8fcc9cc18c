# With globbed sources, CMake 3.25's Ninja autogen does not notice a newly added header: the moc step
# stays "up to date" and the link fails on a missing vtable. When a target's source list changes at
# configure time, drop its autogen timestamp so that moc runs again.
function(vantuai_refresh_autogen_on_change target sources)
    set(_list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
    string(JOIN "\n" _new ${sources})
    set(_old "")
    if(EXISTS "${_list_file}")
        file(READ "${_list_file}" _old)
    endif()
    if(NOT _old STREQUAL _new)
        file(WRITE "${_list_file}" "${_new}")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    endif()
endfunction()
