# The core library: everything that is not editor code, plus JUCE's module code, compiled once.
# JUCE's modules are linked privately (so their sources build here and nowhere else); their
# include paths and definitions are re-exported so every consumer sees the same configuration.

set(VORN_JUCE_MODULES
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_core
    juce::juce_data_structures
    juce::juce_dsp
    juce::juce_events
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra)

file(GLOB_RECURSE VORN_CORE_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/source/patch/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/engine/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/orbit/*.cpp"
    "${CMAKE_SOURCE_DIR}/source/fx/*.cpp")

set(VORN_PROCESSOR_SOURCES
    "${CMAKE_SOURCE_DIR}/source/VornPolyProcessor.cpp"
    "${CMAKE_SOURCE_DIR}/source/ProcessorSound.cpp")

add_library(vorn_core STATIC ${VORN_CORE_SOURCES} ${VORN_PROCESSOR_SOURCES})

set(VORN_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_JACK_CLIENT_NAME="VORN VUZO")

target_link_libraries(vorn_core PRIVATE ${VORN_JUCE_MODULES} juce::juce_recommended_config_flags)
target_compile_definitions(vorn_core PUBLIC ${VORN_JUCE_DEFINITIONS})

foreach(module IN LISTS VORN_JUCE_MODULES)
    target_include_directories(vorn_core SYSTEM PUBLIC
        $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(vorn_core PUBLIC
        $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

target_include_directories(vorn_core PUBLIC "${CMAKE_SOURCE_DIR}/source")
target_link_libraries(vorn_core PUBLIC PkgConfig::SYSTEM_CODECS)

# The project's own code builds with JUCE's recommended warnings; JUCE's module sources
# (compiled into this same target) do not get them.
set(VORN_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wfloat-equal
    -Wnon-virtual-dtor -Woverloaded-virtual -Wreorder -Wunused-parameter -Wsign-compare)
set_source_files_properties(${VORN_CORE_SOURCES} ${VORN_PROCESSOR_SOURCES}
    PROPERTIES COMPILE_OPTIONS "${VORN_WARNING_FLAGS}")

# Everything that links the core (plug-in, tests, tools, benchmarks) uses this for its own sources.
add_library(vorn_warnings INTERFACE)
target_compile_options(vorn_warnings INTERFACE ${VORN_WARNING_FLAGS})

# The AVX2 voice lanes: one file built for AVX2 and chosen at run time, so the library still
# runs on any x86-64. No FMA, so every lane rounds as the scalar code does.
set_property(SOURCE "${CMAKE_SOURCE_DIR}/source/engine/lanes/LanesAvx2.cpp" APPEND PROPERTY COMPILE_OPTIONS -mavx2)
