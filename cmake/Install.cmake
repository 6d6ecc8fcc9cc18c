# The installed program: its own directory <prefix>/lib/vantuai (the executable with its web pages
# module and share/ beside it, as the program expects, and the marker that keeps its data per user),
# a command in <prefix>/bin, the desktop entry with the link schemes, the icons and the AppStream
# metainfo.
# `cmake --install build --prefix <dir>` installs it; scripts/package makes the Debian package.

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

# Debian package (scripts/package). The libraries the program links are found by dpkg-shlibdeps;
# what it loads at run time without linking (Qt plugins and QML modules, the SQLite driver, fonts,
# the media backend) is listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantuai)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ヴァントゥAI")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Softphone for the hosted AI PBX")
set(CPACK_PACKAGE_CONTACT "ヴァントゥAI <support@vantuai.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, qml6-module-qtquick, qml6-module-qtquick-controls, \
qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, \
qml6-module-qtqml-workerscript, qml6-module-qtwebengine, fonts-ipafont-gothic, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
