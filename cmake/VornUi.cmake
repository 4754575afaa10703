# The editor's library: look and feel, controls and pages, with the two embedded typefaces.
# The core's code never includes it; everything that makes a processor links it (see below).

juce_add_binary_data(vorn_fonts
    SOURCES
        "${CMAKE_SOURCE_DIR}/resources/fonts/SairaCondensed-SemiBold.ttf"
        "${CMAKE_SOURCE_DIR}/resources/fonts/Syncopate-Bold.ttf")

file(GLOB_RECURSE VORN_UI_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/ui/*.cpp")

add_library(vorn_ui STATIC ${VORN_UI_SOURCES} "${CMAKE_SOURCE_DIR}/source/VornPolyEditor.cpp")
target_link_libraries(vorn_ui PUBLIC vorn_core PRIVATE vorn_fonts vorn_warnings)

# The processor's createEditor (a core function) makes the editor, which lives here: every
# executable that links the core for a processor needs this library after it, so the two are
# linked as a pair. (The fuzz build has only the core, and a stand-in createEditor.)
target_link_libraries(vorn_core INTERFACE vorn_ui)
