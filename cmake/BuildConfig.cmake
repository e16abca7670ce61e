# Reads config/build.json, the one file of build settings shared with the web build,
# and turns it into a generated header.
set(TOLVO_BUILD_JSON "${PROJECT_SOURCE_DIR}/config/build.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TOLVO_BUILD_JSON}")
file(READ "${TOLVO_BUILD_JSON}" _tolvo_build_json)

function(tolvo_build_setting out key)
  string(JSON _value GET "${_tolvo_build_json}" "${key}")
  set(${out} "${_value}" PARENT_SCOPE)
endfunction()

foreach(_key productName version identifier packageName apiOrigin webOrigin webDomain discordCdnOrigin
        gameApiOrigin robloxUsersOrigin robloxThumbnailsOrigin robloxMirrorUsersOrigin
        robloxMirrorThumbnailsOrigin updateEndpoint updatePublicKey isolationSchemaUuid
        isolationKeyUuid discordApplicationId joinLinkHost devServerPort)
  tolvo_build_setting(TOLVO_${_key} ${_key})
endforeach()

if(TOLVO_TEST_BUILD)
  set(TOLVO_TEST_BUILD_VALUE true)
else()
  set(TOLVO_TEST_BUILD_VALUE false)
endif()
set(TOLVO_SOURCE_DIR "${PROJECT_SOURCE_DIR}")

configure_file("${PROJECT_SOURCE_DIR}/cmake/build_config.hpp.in"
               "${PROJECT_BINARY_DIR}/generated/build_config.hpp" @ONLY)
add_library(tolvo_build_config INTERFACE)
target_include_directories(tolvo_build_config INTERFACE "${PROJECT_BINARY_DIR}/generated")
