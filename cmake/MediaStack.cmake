# The SIP stack's media library, mediastreamer2, built for an audio-only phone.
#
# Debian's libmediastreamer12 is built with video, and its video pulls in FFmpeg with its codecs
# (x264, x265, AV1, librsvg with cairo and pango), GLEW and GL, X video, VPX, Theora, JPEG and a QR
# code reader: about 60 libraries that the dynamic loader maps and relocates at every start, 11.8 MiB
# resident in the idle program, none of them ever used by a phone that only talks. This module builds
# the same source release that Debian ships (with Debian's patches) with the video back ends and
# codecs switched off, and links it in place of the system's library:
# - the library keeps its name and every function of its interface, video ones included (they find
#   no camera, codec or display), so Debian's liblinphone binds to it unchanged;
# - the audio side is built as Debian builds it: ALSA and PulseAudio, Opus, Speex, G.711, G.722,
#   G.726, G.729, GSM, SRTP and ZRTP, the Matroska recorder;
# - it lies beside the program (bin/ of the build, <prefix>/lib/vantuai installed), where the program
#   finds it through its run path $ORIGIN; tests and benchmarks find it through theirs.
# The source must be the release of the installed libmediastreamer12, whose headers the program is
# compiled against and whose structures liblinphone was built with: the configure step checks the
# installed version. VANTUAI_AUDIO_ONLY_MEDIA=OFF links the system's library instead.
#
# Defines vantuai::media, to be linked ahead of liblinphone (empty when the option is off).

option(VANTUAI_AUDIO_ONLY_MEDIA "Build mediastreamer2 without video and link it instead of the system's" ON)

add_library(vantuai_media INTERFACE)
add_library(vantuai::media ALIAS vantuai_media)

if(NOT VANTUAI_AUDIO_ONLY_MEDIA)
    return()
endif()

set(VANTUAI_MEDIA_DEBIAN_VERSION "1:5.1.64+dfsg-3")
set(VANTUAI_MEDIA_ORIG mediastreamer2_5.1.64+dfsg.orig.tar.gz)
set(VANTUAI_MEDIA_ORIG_SHA256 7777fc89a064085953f3b0022f8730735817b8525f30668a22f1da5eb3217692)
set(VANTUAI_MEDIA_ORIG_SHA1 38232bf3c5b887480ddfd311bb98b65607f116fd)
set(VANTUAI_MEDIA_DEBIAN mediastreamer2_5.1.64+dfsg-3.debian.tar.xz)
set(VANTUAI_MEDIA_DEBIAN_SHA256 4adb84dcb4798cb4d79bba41842b64ed4ed0e0549b9ffd5e1c0abfd1fdc178b6)
set(VANTUAI_MEDIA_DEBIAN_SHA1 043dae532353f3d7b28d167747c6aeb167897a1e)
set(_pool https://deb.debian.org/debian/pool/main/m/mediastreamer2)
# The archive drops a release's files some time after a newer one replaces it; snapshot.debian.org
# keeps them, by hash.
set(_snapshot https://snapshot.debian.org/file)

execute_process(COMMAND dpkg-query -W -f=\${source:Version} libmediastreamer12
                OUTPUT_VARIABLE _installed RESULT_VARIABLE _queried ERROR_QUIET)
if(NOT _queried EQUAL 0)
    message(FATAL_ERROR "libmediastreamer12 is not installed (scripts/setup installs it).")
endif()
if(NOT _installed STREQUAL VANTUAI_MEDIA_DEBIAN_VERSION)
    message(FATAL_ERROR
        "The installed libmediastreamer12 comes from source ${_installed}; the audio-only media library "
        "is built from ${VANTUAI_MEDIA_DEBIAN_VERSION} and must be the same release. Update the release "
        "and its hashes in cmake/MediaStack.cmake, or configure with -DVANTUAI_AUDIO_ONLY_MEDIA=OFF.")
endif()

# Debian's hardened build flags, as its own package is built; no debug information.
set(_flags_env DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_APPEND=-g0 DEB_CXXFLAGS_MAINT_APPEND=-g0
    "DEB_LDFLAGS_MAINT_APPEND=-Wl,--as-needed")
foreach(_kind CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_flags_env} dpkg-buildflags --get ${_kind}
                    OUTPUT_VARIABLE _media_${_kind} OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()

include(ExternalProject)
ExternalProject_Add(media_debian_patches
    URL ${_pool}/${VANTUAI_MEDIA_DEBIAN} ${_snapshot}/${VANTUAI_MEDIA_DEBIAN_SHA1}
    URL_HASH SHA256=${VANTUAI_MEDIA_DEBIAN_SHA256}
    DOWNLOAD_NAME ${VANTUAI_MEDIA_DEBIAN}
    DOWNLOAD_EXTRACT_TIMESTAMP ON
    CONFIGURE_COMMAND "" BUILD_COMMAND "" INSTALL_COMMAND "")
ExternalProject_Get_Property(media_debian_patches SOURCE_DIR)
set(_patches ${SOURCE_DIR}/patches)
unset(SOURCE_DIR)

set(_launcher)
if(CCACHE_PROGRAM)
    set(_launcher -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM} -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()
# The library lies beside the program in the build tree too, where the program finds it as installed.
set(VANTUAI_MEDIA_LIBRARY ${CMAKE_BINARY_DIR}/bin/libmediastreamer.so.12)
ExternalProject_Add(media_stack
    DEPENDS media_debian_patches
    URL ${_pool}/${VANTUAI_MEDIA_ORIG} ${_snapshot}/${VANTUAI_MEDIA_ORIG_SHA1}
    URL_HASH SHA256=${VANTUAI_MEDIA_ORIG_SHA256}
    DOWNLOAD_NAME ${VANTUAI_MEDIA_ORIG}
    DOWNLOAD_EXTRACT_TIMESTAMP ON
    # Debian's patch series, in order.
    PATCH_COMMAND ${CMAKE_COMMAND} -DPATCHES=${_patches} -P ${CMAKE_CURRENT_LIST_DIR}/ApplyPatchSeries.cmake
    CMAKE_ARGS
        -DCMAKE_BUILD_TYPE=None
        "-DCMAKE_C_FLAGS=${_media_CFLAGS} ${_media_CPPFLAGS}"
        "-DCMAKE_CXX_FLAGS=${_media_CXXFLAGS} ${_media_CPPFLAGS}"
        "-DCMAKE_SHARED_LINKER_FLAGS=${_media_LDFLAGS}"
        ${_launcher}
        # The paths compiled into the library (plugins, sound files) are those of Debian's package.
        -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_DATADIR=/usr/share/mediastreamer2
        -DCMAKE_SKIP_RPATH=ON
        -DGIT_EXECUTABLE=/usr/share/bctoolbox/upstream-version-from-changelog -DDEB_VERSION_UPSTREAM=5.1.64
        -DENABLE_SHARED=YES -DENABLE_STATIC=NO -DENABLE_TOOLS=NO -DENABLE_UNIT_TESTS=NO -DENABLE_DOC=NO
        -DENABLE_STRICT=NO
        # Audio as in Debian's package.
        -DENABLE_SOUND=YES -DENABLE_ALSA=YES -DENABLE_PULSEAUDIO=YES -DENABLE_OPUS=YES
        -DENABLE_SPEEX_CODEC=YES -DENABLE_SPEEX_DSP=YES -DENABLE_GSM=YES -DENABLE_G726=YES
        -DENABLE_G729=YES -DENABLE_G729B_CNG=YES -DENABLE_BV16=NO -DENABLE_ZRTP=YES -DENABLE_MKV=YES
        # The video interface stays (liblinphone calls it); its back ends and codecs go.
        -DENABLE_VIDEO=YES -DENABLE_FFMPEG=NO -DENABLE_GL=NO -DENABLE_GLX=NO -DENABLE_X11=NO
        -DENABLE_XV=NO -DENABLE_V4L=NO -DENABLE_THEORA=NO -DENABLE_VPX=NO -DENABLE_LIBYUV=NO
        -DENABLE_JPEG=NO -DENABLE_QRCODE=NO -DENABLE_QT_GL=NO -DENABLE_PCAP=NO
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/src/libmediastreamer.so.12 ${VANTUAI_MEDIA_LIBRARY}
    BUILD_BYPRODUCTS ${VANTUAI_MEDIA_LIBRARY}
    # Its compiler output is not ours to mend: in log files under media_stack-prefix, shown on failure.
    LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)

add_library(vantuai_media_library SHARED IMPORTED GLOBAL)
set_target_properties(vantuai_media_library PROPERTIES
    IMPORTED_LOCATION ${VANTUAI_MEDIA_LIBRARY} IMPORTED_SONAME libmediastreamer.so.12)
add_dependencies(vantuai_media_library media_stack)
target_link_libraries(vantuai_media INTERFACE vantuai_media_library)
target_compile_definitions(vantuai_media INTERFACE VANTUAI_AUDIO_ONLY_MEDIA)
