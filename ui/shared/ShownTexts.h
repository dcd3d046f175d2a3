#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Texts as the dialogs show them.

// The translated `pattern` with its "%s" replaced by `value`.
std::u16string FormatText(const std::u16string& pattern, const std::u16string& value);

// A signal as a screen reader says it: "signal 2 of 3", translated.
std::u16string SignalName(int quality);
// A channel as the details show it: "36 (5 GHz)", translated; alone, as
// ever, where the library states no band (the stick's 2.4 GHz).
std::u16string ChannelText(int channel, uint8_t band);
// The bands a network is heard on beyond 2.4 GHz, as its row's badge shows
// them: "5 GHz", "2.4/5 GHz"; empty for one heard on 2.4 GHz only or where
// no band is stated. `bands` holds a bit for each WifiBand.
std::u16string BandBadge(unsigned bands);
// A network's name as the windows show it: its SSID bytes read as UTF-8
// when they look like it, else in the local code page.
std::u16string NetworkName(const char* ssid, std::size_t size);
// Bytes of the local code page as text; empty when there are none.
std::u16string LocalText(const char* bytes, std::size_t size);
// `text` in the local code page into `out` (terminated), or false when the
// code page cannot hold it or it does not fit.
bool CopyLocal(const std::u16string& text, char* out, std::size_t size);
