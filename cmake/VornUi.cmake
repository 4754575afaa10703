# The editor's library: look and feel, controls and pages, with the two embedded typefaces.
# The core never links it; the plug-in, the tests, vorn-render and the benchmarks do.

juce_add_binary_data(vorn_fonts
    SOURCES
        "${CMAKE_SOURCE_DIR}/resources/fonts/SairaCondensed-SemiBold.ttf"
        "${CMAKE_SOURCE_DIR}/resources/fonts/Syncopate-Bold.ttf")

file(GLOB_RECURSE VORN_UI_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/source/ui/*.cpp")

add_library(vorn_ui STATIC ${VORN_UI_SOURCES} "${CMAKE_SOURCE_DIR}/source/VornPolyEditor.cpp")
target_link_libraries(vorn_ui PUBLIC vorn_core PRIVATE vorn_fonts vorn_warnings)

# The processor's createEditor makes the editor, so it cannot sit in the core. It is one object
# handed to everything that links this library, ahead of the archives, so the core's reference
# to it always resolves. (The fuzz targets never open an editor and have a stand-in.)
add_library(vorn_editor_entry OBJECT "${CMAKE_SOURCE_DIR}/source/CreateEditor.cpp")
target_link_libraries(vorn_editor_entry PRIVATE vorn_core vorn_warnings)
target_sources(vorn_ui INTERFACE $<TARGET_OBJECTS:vorn_editor_entry>)
