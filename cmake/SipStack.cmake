# The SIP stack's message layer, belle-sip, built from Debian's source with our fixes, beside the
# program.
#
# Debian 12's belle-sip 5.1.64 reads incoming datagrams in a way that one malformed datagram can
# exploit (cmake/sip-stack-patches/ has each fix and its reason): a header line that starts with a
# byte no header name has leaves a freed message in the channel, and the next datagram of any sender
# crashes the engine thread; a NUL among the headers or a Content-Length beyond the datagram makes the
# channel wait for bytes that never come, swallowing that sender's following requests; its socket's
# receive buffer, left at the kernel's default, held three datagrams of 63 KB, so that a burst of large
# datagrams made the kernel drop every other host's requests that came while the engine parsed. The
# fixes are in static functions of the library, out of reach of the functions the program replaces at
# link time (src/sip/sipstackpatches.cpp), so the library is rebuilt:
# - the same source release as the installed libbellesip1 with Debian's patch series, then ours
#   (cmake/sip-stack-patches/series, in order), configured as Debian configures it;
# - the library keeps its name and its whole interface, so Debian's liblinphone binds to it unchanged;
# - it lies beside the program (bin/ of the build, <prefix>/lib/vantuai installed), found first
#   through the run path $ORIGIN; the tests and benchmarks link it too.
# VANTUAI_PATCHED_SIP_STACK=OFF links the system's library instead (and keeps its faults).
#
# Defines vantuai::sipstack, to be linked ahead of liblinphone (empty when the option is off).

option(VANTUAI_PATCHED_SIP_STACK "Build belle-sip with the program's fixes and link it instead of the system's" ON)

add_library(vantuai_sipstack INTERFACE)
add_library(vantuai::sipstack ALIAS vantuai_sipstack)

if(NOT VANTUAI_PATCHED_SIP_STACK)
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
set(VANTUAI_SIPSTACK_DEBIAN_VERSION "5.1.64+dfsg-2")
vantuai_require_debian_release(libbellesip1 ${VANTUAI_SIPSTACK_DEBIAN_VERSION} VANTUAI_PATCHED_SIP_STACK)
vantuai_debian_source_command(_sipstack_download belle-sip ${VANTUAI_SIPSTACK_DEBIAN_VERSION})
vantuai_debian_build_flags(_sipstack)
set(_sipstack_patches ${CMAKE_CURRENT_LIST_DIR}/sip-stack-patches)

# The sanitizer build checks the stack's memory too: the mutation campaign's findings are in it.
if(VANTUAI_ASAN)
    foreach(_kind CFLAGS CXXFLAGS LDFLAGS)
        string(APPEND _sipstack_${_kind} " -fsanitize=address -fno-omit-frame-pointer")
    endforeach()
endif()

include(ExternalProject)
vantuai_external_launcher(_launcher)
set(VANTUAI_SIPSTACK_LIBRARY ${CMAKE_BINARY_DIR}/bin/libbellesip.so.1)
file(GLOB _sipstack_patch_files CONFIGURE_DEPENDS ${_sipstack_patches}/*)
vantuai_replace_library_command(_install <BINARY_DIR>/src/libbellesip.so.1 ${VANTUAI_SIPSTACK_LIBRARY})
ExternalProject_Add(sip_stack
    DOWNLOAD_COMMAND ${_sipstack_download}
    # Ours, after Debian's; a change to them builds the library again.
    PATCH_COMMAND ${CMAKE_COMMAND} -DPATCHES=${_sipstack_patches} -P ${CMAKE_CURRENT_LIST_DIR}/ApplyPatchSeries.cmake
    CMAKE_ARGS
        -DCMAKE_BUILD_TYPE=None
        "-DCMAKE_C_FLAGS=${_sipstack_CFLAGS} ${_sipstack_CPPFLAGS}"
        "-DCMAKE_CXX_FLAGS=${_sipstack_CXXFLAGS} ${_sipstack_CPPFLAGS}"
        "-DCMAKE_SHARED_LINKER_FLAGS=${_sipstack_LDFLAGS}"
        ${_launcher}
        -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_RPATH=ON -DDEB_VERSION_UPSTREAM=5.1.64
        # As Debian's package: shared only, multicast DNS on, no tests.
        -DENABLE_STATIC=NO -DENABLE_TESTS=NO -DENABLE_MDNS=ON -DENABLE_STRICT=NO
    INSTALL_COMMAND ${_install}
    BUILD_BYPRODUCTS ${VANTUAI_SIPSTACK_LIBRARY}
    LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)
# An edited or added patch unpacks the source again, patches it and builds the library again.
ExternalProject_Add_StepDependencies(sip_stack download ${_sipstack_patch_files} ${_sipstack_patches}/series)

vantuai_link_library_beside_program(vantuai_sipstack sip_stack ${VANTUAI_SIPSTACK_LIBRARY} libbellesip.so.1 VANTUAI_PATCHED_SIP_STACK)
