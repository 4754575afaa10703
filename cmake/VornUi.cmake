# The editor's library: look and feel, controls and pages, with the two embedded typefaces.
# The core never links it; the plug-in, the editor tests, vorn-render and the benchmarks do.

juce_add_binary_data(vorn_fonts
    SOURCES
        "${CMAKE_SOURCE_DIR}/resources/fonts/SairaCondensed-SemiBold.ttf"
        "${CMAKE_SOURCE_DIR}/resources/fonts/Syncopate-Bold.ttf")

file(GLOB_RECURSE VORN_UI_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/ui/*.cpp")

add_library(vorn_ui STATIC ${VORN_UI_SOURCES})
target_link_libraries(vorn_ui PUBLIC vorn_core PRIVATE vorn_fonts vorn_warnings)
