# The plug-in: Standalone, VST3 and LV2 wrappers around the core and editor libraries.

juce_add_plugin(VornVuzo
    PRODUCT_NAME "VORN VUZO"
    COMPANY_NAME "Kestrimo"
    BUNDLE_ID "com.kestrimo.vornvuzo"
    PLUGIN_MANUFACTURER_CODE Kstr
    PLUGIN_CODE Vrnv
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Instrument Synth
    FORMATS Standalone VST3 LV2)

target_sources(VornVuzo PRIVATE "${CMAKE_SOURCE_DIR}/source/PluginEntry.cpp")

# Debian's JUCE ignores LV2URI above and would fall back to a relative id that hosts refuse.
target_compile_definitions(VornVuzo PUBLIC
    JucePlugin_LV2URI="urn:kestrimo:vorn-vuzo"
    JUCE_VST3_CAN_REPLACE_VST2=0)

target_link_libraries(VornVuzo PRIVATE vorn_ui vorn_core vorn_warnings juce::juce_recommended_config_flags)
