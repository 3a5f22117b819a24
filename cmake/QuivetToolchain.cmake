# Compiler launcher, sanitizers, warnings and symbol visibility for every target of ours.

find_program(QUIVET_CCACHE ccache)
if(QUIVET_CCACHE)
    # JUCE expands __DATE__ and __TIME__; without this ccache would never hit.
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=time_macros ${QUIVET_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=time_macros ${QUIVET_CCACHE})
endif()

option(QUIVET_SANITIZE_ADDRESS "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUIVET_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)

option(QUIVET_BUILD_FUZZ "Build the libFuzzer targets in tools/fuzz (clang only; scripts/build-fuzz.sh)" OFF)

if(QUIVET_SANITIZE_ADDRESS AND QUIVET_SANITIZE_THREAD)
    message(FATAL_ERROR "Choose one sanitizer: address or thread")
endif()

if(QUIVET_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUIVET_BUILD_FUZZ needs clang: scripts/build-fuzz.sh configures a build folder with it")
    endif()
    # Every target is instrumented for libFuzzer's coverage and checked by AddressSanitizer; only
    # the fuzz targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address)
endif()

if(QUIVET_SANITIZE_ADDRESS OR QUIVET_SANITIZE_THREAD OR QUIVET_BUILD_FUZZ)
    # A sanitized module only loads into a sanitized host: tests of outside hosts skip.
    add_compile_definitions(QUIVET_SANITIZED_BUILD=1)
endif()

if(QUIVET_SANITIZE_ADDRESS)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(QUIVET_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Warnings for our own sources only; JUCE's sources keep their own settings and nothing is an
# error by default.
function(quivet_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
            -Wno-unused-parameter)
    endif()
endfunction()

function(quivet_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE
        POSITION_INDEPENDENT_CODE TRUE)
endfunction()
