# The embedded resources: four fonts, the hand-written SVG icons in resources/, and the PNG
# pictures that tools/artwork draws at build time. The generator writes the binary-data sources
# (BinaryData.h and BinaryData.cpp, with JUCE's usual interface) itself: juce_add_binary_data
# needs its input files at configure time and does not rebuild when their contents change,
# while the pictures only exist once the generator has run.
#
# Fonts: Raleway Bold, SemiBold and Medium (SIL Open Font License 1.1), fetched by
# scripts/fetch-fonts.sh into .cache/fonts; Roboto Bold (Apache License 2.0) from Debian's
# fonts-roboto-unhinted.

set(QUIVET_FONTS_DIR "${PROJECT_SOURCE_DIR}/.cache/fonts" CACHE PATH
    "Folder of the Raleway fonts fetched by scripts/fetch-fonts.sh")
find_file(QUIVET_ROBOTO_BOLD_TTF Roboto-Bold.ttf
    PATHS /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF /usr/share/fonts/truetype/roboto/unhinted
    NO_DEFAULT_PATH)
if(NOT QUIVET_ROBOTO_BOLD_TTF)
    message(FATAL_ERROR "Roboto Bold not found: install the Debian package fonts-roboto-unhinted "
                        "(scripts/install-deps.sh does)")
endif()

set(QUIVET_EMBEDDED_FILES "RobotoBold.ttf=${QUIVET_ROBOTO_BOLD_TTF}")
set(QUIVET_EMBEDDED_DEPENDS "${QUIVET_ROBOTO_BOLD_TTF}")
foreach(font RalewayBold RalewaySemiBold RalewayMedium)
    set(path "${QUIVET_FONTS_DIR}/${font}.ttf")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "${path} is missing: run scripts/fetch-fonts.sh "
                            "(scripts/install-deps.sh does)")
    endif()
    list(APPEND QUIVET_EMBEDDED_FILES "${path}")
    list(APPEND QUIVET_EMBEDDED_DEPENDS "${path}")
endforeach()

file(GLOB QUIVET_ICON_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/*.svg")
list(APPEND QUIVET_EMBEDDED_FILES ${QUIVET_ICON_FILES})
list(APPEND QUIVET_EMBEDDED_DEPENDS ${QUIVET_ICON_FILES})

add_subdirectory("${PROJECT_SOURCE_DIR}/tools/artwork" "${PROJECT_BINARY_DIR}/tools/artwork")

set(QUIVET_RESOURCES_DIR "${PROJECT_BINARY_DIR}/generated/resources")
set(QUIVET_EMBED_ARGS)
foreach(file IN LISTS QUIVET_EMBEDDED_FILES)
    list(APPEND QUIVET_EMBED_ARGS --embed "${file}")
endforeach()

add_custom_command(
    OUTPUT "${QUIVET_RESOURCES_DIR}/BinaryData.h" "${QUIVET_RESOURCES_DIR}/BinaryData.cpp"
    COMMAND quivet_artwork --output "${QUIVET_RESOURCES_DIR}" ${QUIVET_EMBED_ARGS}
    DEPENDS quivet_artwork ${QUIVET_EMBEDDED_DEPENDS}
    COMMENT "Drawing the artwork and writing the embedded resources"
    VERBATIM)

add_library(quivet_resources OBJECT "${QUIVET_RESOURCES_DIR}/BinaryData.cpp")
target_include_directories(quivet_resources PUBLIC "${QUIVET_RESOURCES_DIR}")
quivet_hide_symbols(quivet_resources)

# The objects go into the shared-code archive like every subsystem's; the header is visible to
# everything that compiles against the shared code (the gui subsystem and the tests).
target_link_libraries(QuivetDelay PRIVATE quivet_resources)
target_include_directories(QuivetDelay PUBLIC "${QUIVET_RESOURCES_DIR}")
