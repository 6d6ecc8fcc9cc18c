# The installed program: its own directory <prefix>/lib/vantuai (the executable with its web pages
# module and share/ beside it, as the program expects, and the marker that keeps its data per user),
# a command in <prefix>/bin, the desktop entry with the link schemes, the icons and the AppStream
# metainfo, the manual page, and in <prefix>/share/doc/vantuai the copyright file, the package's
# changelog and the fixes of the rebuilt SIP stack.
# `cmake --install build --prefix <dir>` installs it (`--strip` strips the binaries, as the package
# does); scripts/package makes the Debian package.

set(VANTUAI_PROGRAM_DIR lib/vantuai)
set(VANTUAI_LINUX_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging/linux)

install(TARGETS vantuai RUNTIME DESTINATION ${VANTUAI_PROGRAM_DIR})
# The audio-only media library (cmake/MediaStack.cmake) lies beside the program, which finds it first.
if(VANTUAI_AUDIO_ONLY_MEDIA)
    install(FILES ${VANTUAI_MEDIA_LIBRARY} DESTINATION ${VANTUAI_PROGRAM_DIR})
endif()
# So does the SIP stack with its fixes (cmake/SipStack.cmake).
if(VANTUAI_PATCHED_SIP_STACK)
    install(FILES ${VANTUAI_SIPSTACK_LIBRARY} DESTINATION ${VANTUAI_PROGRAM_DIR})
endif()
# Installed as files, these two are not stripped by `--strip` as the targets are: strip them the same
# way (their symbol tables; the dynamic symbols stay).
foreach(_library IN ITEMS ${VANTUAI_MEDIA_LIBRARY} ${VANTUAI_SIPSTACK_LIBRARY})
    get_filename_component(_name ${_library} NAME)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTUAI_PROGRAM_DIR}/${_name}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endforeach()
# The web pages module, loaded from beside the executable.
install(TARGETS vantuai_webpages LIBRARY DESTINATION ${VANTUAI_PROGRAM_DIR})
install(DIRECTORY share/ DESTINATION ${VANTUAI_PROGRAM_DIR}/share)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/installed-copy
    "This program directory is an installed copy: the program keeps each user's data under\n"
    "~/.local/share/vantuai/data and never writes here.\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/installed-copy DESTINATION ${VANTUAI_PROGRAM_DIR})

# A relative link, so that the installed tree works under any prefix and inside the package; the
# program finds its directory through the link's target.
file(CREATE_LINK ../${VANTUAI_PROGRAM_DIR}/vantuai ${CMAKE_CURRENT_BINARY_DIR}/vantuai-command SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vantuai-command DESTINATION bin RENAME vantuai)

install(FILES ${VANTUAI_LINUX_DIR}/vantuai.desktop DESTINATION share/applications)
install(FILES ${VANTUAI_LINUX_DIR}/vantuai.metainfo.xml DESTINATION share/metainfo
        RENAME example.vantuai.Softphone.metainfo.xml)
install(DIRECTORY ${VANTUAI_LINUX_DIR}/icons/ DESTINATION share/icons)

# The documentation a Debian package carries: the copyright file (packaging/debian/compose-copyright
# writes it), the changelog and the manual page, compressed as Debian compresses them (gzip -9n: no
# name or time stamp inside, so that the same source gives the same package), and the SIP stack's
# fixes that the copyright file points at.
set(VANTUAI_DEBIAN_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian)
set(VANTUAI_DOC_DIR share/doc/vantuai)
set(VANTUAI_PACKAGE_RELEASE 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${VANTUAI_DEBIAN_DIR}/changelog ${VANTUAI_DEBIAN_DIR}/copyright)
# The package's version is the changelog's latest entry, and the copyright file names the source
# releases that the libraries are built from.
file(STRINGS ${VANTUAI_DEBIAN_DIR}/changelog _latest LIMIT_COUNT 1)
if(NOT _latest MATCHES "^vantuai \\(${PROJECT_VERSION}-${VANTUAI_PACKAGE_RELEASE}\\) ")
    message(FATAL_ERROR "packaging/debian/changelog starts with '${_latest}': its latest entry must be "
                        "version ${PROJECT_VERSION}-${VANTUAI_PACKAGE_RELEASE}, the package's.")
endif()
file(READ ${VANTUAI_DEBIAN_DIR}/copyright _copyright)
foreach(_release IN ITEMS "mediastreamer2=${VANTUAI_MEDIA_DEBIAN_VERSION}" "belle-sip=${VANTUAI_SIPSTACK_DEBIAN_VERSION}")
    string(FIND "${_copyright}" "apt-get source ${_release}" _found)
    if(_found EQUAL -1 AND NOT _release MATCHES "=$")
        message(FATAL_ERROR "packaging/debian/copyright does not name ${_release}, the release built: "
                            "packaging/debian/compose-copyright writes it anew.")
    endif()
endforeach()
function(vantuai_gzip_doc SOURCE OUTPUT)
    add_custom_command(OUTPUT ${OUTPUT}
        COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" gzip ${SOURCE} ${OUTPUT}
        DEPENDS ${SOURCE} VERBATIM)
endfunction()
set(_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
set(_manual ${CMAKE_CURRENT_BINARY_DIR}/vantuai.1.gz)
vantuai_gzip_doc(${VANTUAI_DEBIAN_DIR}/changelog ${_changelog})
vantuai_gzip_doc(${VANTUAI_LINUX_DIR}/vantuai.1 ${_manual})
add_custom_target(vantuai_docs ALL DEPENDS ${_changelog} ${_manual})
install(FILES ${VANTUAI_DEBIAN_DIR}/copyright ${_changelog} DESTINATION ${VANTUAI_DOC_DIR})
install(FILES ${_manual} DESTINATION share/man/man1)
install(FILES ${VANTUAI_DEBIAN_DIR}/vantuai.lintian-overrides DESTINATION share/lintian/overrides RENAME vantuai)
if(VANTUAI_PATCHED_SIP_STACK)
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/cmake/sip-stack-patches/ DESTINATION ${VANTUAI_DOC_DIR}/belle-sip-patches)
endif()

# Debian package (scripts/package). The libraries the program links are found by dpkg-shlibdeps;
# what it loads at run time without linking (Qt plugins and QML modules, the SQLite driver, fonts,
# the media backend) is listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantuai)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ヴァントゥAI")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "softphone for the hosted AI PBX")
# The extended description, in lines as the control file keeps them (under 80 columns).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Staff of a company that subscribes to the hosted AI PBX sign in with their\n"
    "account and place and take calls: the caller details from the PBX on screen,\n"
    "mute, hold, key tones, blind and attended transfer to colleagues from the\n"
    "company directory, call history, absence status and a choice of audio devices.\n"
    "\n"
    "The program handles tel:, sip:, callto: and vantuai: links from the desktop\n"
    "and web browsers. It talks SIP through Debian's liblinphone, with two of that\n"
    "stack's libraries rebuilt beside it: mediastreamer2 for audio only, and\n"
    "belle-sip with fixes to its handling of malformed datagrams.")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VANTUAI_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.vantuai.example/")
set(CPACK_PACKAGE_CONTACT "ヴァントゥAI <support@vantuai.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, qml6-module-qtquick, qml6-module-qtquick-controls, \
qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, \
qml6-module-qtqml-workerscript, qml6-module-qtwebengine, fonts-ipafont-gothic, ca-certificates")
# Qt's Japanese catalogue (src/app/translations.h).
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-translations-l10n")
# The theme that the program's icons are installed into (menu entry, tray): its index makes them found.
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
# The binaries without their symbol tables or debug information (a RelWithDebInfo build has it; the
# package's Release build none).
set(CPACK_STRIP_FILES ON)
# CPack's generator adds ldconfig to the maintainer scripts for any library below /usr/lib, also for
# the private directory that the dynamic linker's cache never reads (the program finds its libraries
# through its run path); this step takes the scripts out again.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebWithoutLdconfig.cmake)
include(CPack)
