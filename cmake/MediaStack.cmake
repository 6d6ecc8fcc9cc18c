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
# The source (cmake/DebianSource.cmake) must be the release of the installed libmediastreamer12, whose
# headers the program is compiled against and whose structures liblinphone was built with: the
# configure step checks the installed version. VANTUAI_AUDIO_ONLY_MEDIA=OFF links the system's library instead.
#
# Defines vantuai::media, to be linked ahead of liblinphone (empty when the option is off).

option(VANTUAI_AUDIO_ONLY_MEDIA "Build mediastreamer2 without video and link it instead of the system's" ON)

add_library(vantuai_media INTERFACE)
add_library(vantuai::media ALIAS vantuai_media)

if(NOT VANTUAI_AUDIO_ONLY_MEDIA)
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
set(VANTUAI_MEDIA_DEBIAN_VERSION "1:5.1.64+dfsg-3")
vantuai_require_debian_release(libmediastreamer12 ${VANTUAI_MEDIA_DEBIAN_VERSION} VANTUAI_AUDIO_ONLY_MEDIA)
vantuai_debian_source_command(_media_download mediastreamer2 ${VANTUAI_MEDIA_DEBIAN_VERSION})
vantuai_debian_build_flags(_media)

include(ExternalProject)
vantuai_external_launcher(_launcher)
# The library lies beside the program in the build tree too, where the program finds it as installed.
set(VANTUAI_MEDIA_LIBRARY ${CMAKE_BINARY_DIR}/bin/libmediastreamer.so.12)
vantuai_replace_library_command(_install <BINARY_DIR>/src/libmediastreamer.so.12 ${VANTUAI_MEDIA_LIBRARY})
ExternalProject_Add(media_stack
    # Debian's source with its patch series.
    DOWNLOAD_COMMAND ${_media_download}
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
    INSTALL_COMMAND ${_install}
    BUILD_BYPRODUCTS ${VANTUAI_MEDIA_LIBRARY}
    # Its compiler output is not ours to mend: in log files under media_stack-prefix, shown on failure.
    LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)

vantuai_link_library_beside_program(vantuai_media media_stack ${VANTUAI_MEDIA_LIBRARY} libmediastreamer.so.12 VANTUAI_AUDIO_ONLY_MEDIA)
