#pragma once

#include <cstddef>
#include <string>

// Texts as the dialogs show them.

// The translated `pattern` with its "%s" replaced by `value`.
std::u16string FormatText(const std::u16string& pattern, const std::u16string& value);

// A signal as a screen reader says it: "signal 2 of 3", translated.
std::u16string SignalName(int quality);
// A network's name as the windows show it: its SSID bytes read as UTF-8
// when they look like it, else in the local code page.
std::u16string NetworkName(const char* ssid, std::size_t size);
// Bytes of the local code page as text; empty when there are none.
std::u16string LocalText(const char* bytes, std::size_t size);
// `text` in the local code page into `out` (terminated), or false when the
// code page cannot hold it or it does not fit.
bool CopyLocal(const std::u16string& text, char* out, std::size_t size);
