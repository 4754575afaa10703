#pragma once

#include <cstdint>

namespace vorn::poly
{
/** A channel message read straight from its bytes. Building a juce::MidiMessage instead would
    allocate on the audio thread for any event longer than eight bytes (a SysEx). */
struct MidiBytes
{
    int type = 0;  // the status byte's high nibble: 0x80 note off .. 0xE0 pitch bend; 0xF0 system
    int data1 = 0;
    int data2 = 0;
    int size = 0;

    MidiBytes (const std::uint8_t* data, int numBytes) noexcept
        : type (numBytes > 0 ? data[0] & 0xF0 : 0xF0),
          data1 (numBytes > 1 ? data[1] & 0x7F : 0),
          data2 (numBytes > 2 ? data[2] & 0x7F : 0),
          size (numBytes)
    {
    }

    bool isNoteOn() const noexcept { return type == 0x90 && size >= 3 && data2 > 0; }

    /** A note-off, or a note-on with velocity 0. */
    bool isNoteOff() const noexcept { return size >= 3 && (type == 0x80 || (type == 0x90 && data2 == 0)); }
};
} // namespace vorn::poly
