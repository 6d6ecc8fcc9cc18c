# Reads config/service.conf (KEY=VALUE lines) into cache variables VANTUAI_<KEY>, so every value can
# be overridden at configure time with -DVANTUAI_<KEY>=..., and writes the generated header that the
# program reads them from.
set(VANTUAI_SERVICE_CONF "${CMAKE_CURRENT_SOURCE_DIR}/config/service.conf")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VANTUAI_SERVICE_CONF}")
file(STRINGS "${VANTUAI_SERVICE_CONF}" _service_lines ENCODING UTF-8)
foreach(_line IN LISTS _service_lines)
    if(_line MATCHES "^([A-Z_]+)=(.*)$")
        set(VANTUAI_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" CACHE STRING "service configuration ${CMAKE_MATCH_1}")
    endif()
endforeach()

foreach(_key DEFAULT_SERVER_ADDR BUILTIN_SERVERS BASIC_CREDENTIAL SIP_PASSWORD_IV DATABASE_PASSWORD
             GOOGLE_CLIENT_ID GOOGLE_CLIENT_SECRET MICROSOFT_CLIENT_ID MICROSOFT_CLIENT_SECRET
             APPLE_SERVICES_ID GOOGLE_AUTHORIZATION_URL GOOGLE_TOKEN_URL GOOGLE_PROFILE_URL
             MICROSOFT_AUTHORIZATION_URL MICROSOFT_TOKEN_URL MICROSOFT_PROFILE_URL
             APPLE_AUTHORIZATION_URL APPLE_TOKEN_URL TERMS_URL PROVIDER_SITE_URL
             PROVIDER_CONTACT_URL)
    if(NOT DEFINED VANTUAI_${_key})
        message(FATAL_ERROR "config/service.conf lacks ${_key}")
    endif()
endforeach()

string(LENGTH "${VANTUAI_SIP_PASSWORD_IV}" _iv_length)
if(NOT _iv_length EQUAL 16)
    message(FATAL_ERROR "SIP_PASSWORD_IV must be 16 characters, not ${_iv_length}")
endif()

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/serviceconfig.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/serviceconfig.h @ONLY)
