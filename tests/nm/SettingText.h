/*
 * Turns one value of a connection's settings into text, so a test can compare it with a plain
 * string. It tries each variant type the settings use in turn, and anything else comes back as its
 * type signature in parentheses.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "nm/NmSettings.h"

// One setting of a connection as text, to compare with what a test expects:
// "(none)" when it is not there; lists joined by commas, addresses as a/p.
inline std::string SettingText(const NmSettings& settings, const std::string& section, const std::string& key)
{
    auto s = settings.find(section);
    // A missing section and a missing key give the same "(none)", so a test cannot tell them
    // apart.
    if (s == settings.end() || !s->second.count(key))
        return "(none)";
    const sdbus::Variant& value = s->second.at(key);
    if (value.containsValueOfType<std::string>())
        return value.get<std::string>();
    if (value.containsValueOfType<uint32_t>())
        return std::to_string(value.get<uint32_t>());
    if (value.containsValueOfType<int32_t>())
        return std::to_string(value.get<int32_t>());
    if (value.containsValueOfType<bool>())
        return value.get<bool>() ? "true" : "false";
    // Byte arrays such as an SSID come back as their raw bytes, not as hex.
    if (value.containsValueOfType<std::vector<uint8_t>>()) {
        auto bytes = value.get<std::vector<uint8_t>>();
        return std::string(bytes.begin(), bytes.end());
    }
    if (value.containsValueOfType<std::vector<std::string>>()) {
        std::string joined;
        for (const std::string& item : value.get<std::vector<std::string>>())
            joined += (joined.empty() ? "" : ",") + item;
        return joined;
    }
    if (value.containsValueOfType<std::vector<std::map<std::string, sdbus::Variant>>>()) {
        std::string joined;
        for (const auto& entry : value.get<std::vector<std::map<std::string, sdbus::Variant>>>())
            joined += entry.at("address").get<std::string>() + "/" +
                      std::to_string(entry.at("prefix").get<uint32_t>());
        return joined;
    }
    return "(" + value.peekValueType() + ")";
}
