# Generates the C++ code of the saved-state schema at build time with flatc.

file(GLOB QUIVET_SCHEMA_FILES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/schema/*.fbs")
if(NOT QUIVET_SCHEMA_FILES)
    return()
endif()

find_program(QUIVET_FLATC flatc REQUIRED)
set(QUIVET_SCHEMA_OUT "${CMAKE_CURRENT_BINARY_DIR}/generated/schema")
set(QUIVET_SCHEMA_HEADERS)
foreach(fbs IN LISTS QUIVET_SCHEMA_FILES)
    get_filename_component(stem "${fbs}" NAME_WE)
    set(header "${QUIVET_SCHEMA_OUT}/${stem}_generated.h")
    # No --force-empty: empty strings and vectors stay absent from the buffer. The field names are
    # camelCase on purpose, so flatc's naming warnings are silenced.
    add_custom_command(OUTPUT "${header}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${QUIVET_SCHEMA_OUT}"
        COMMAND ${QUIVET_FLATC} --cpp --gen-object-api --gen-compare --no-warnings -o "${QUIVET_SCHEMA_OUT}" "${fbs}"
        DEPENDS "${fbs}"
        COMMENT "Generating ${stem}_generated.h"
        VERBATIM)
    list(APPEND QUIVET_SCHEMA_HEADERS "${header}")
endforeach()

add_custom_target(quivet_schema_generate DEPENDS ${QUIVET_SCHEMA_HEADERS})
add_library(quivet_schema INTERFACE)
add_dependencies(quivet_schema quivet_schema_generate)
target_include_directories(quivet_schema INTERFACE "${QUIVET_SCHEMA_OUT}")
target_link_libraries(quivet_schema INTERFACE quivet_thirdparty)
