#pragma once

#include <cstdint>
#include <vector>

#include "adapter/driver_library/EapSettings.h"
#include "adapter/driver_library/Records.h"

// The stored forms of the store's binary values: a profile ("Merq", 4, 1, then
// the VuvProfile) and an entry of the automatic store's index ("Kavlo", 1,
// the SSID's 32 bytes, 4 bytes unused, the save time in seconds). A value read
// back may be anything; the readers take only what is whole.
std::vector<uint8_t> StoredProfileRecord(const VuvProfile& profile);
std::vector<uint8_t> IndexRecord(const char* ssid, uint32_t time);

// False when the value is not a stored profile (accepted on its marker and
// byte 4; byte 5 is not checked).
bool ReadStoredProfile(const std::vector<uint8_t>& data, VuvProfile& out);

// False when the value is not an index entry. An entry too short for its SSID
// matches nothing, one too short for its time was saved at time 0.
bool ReadIndexRecord(const std::vector<uint8_t>& data, const char (&wanted)[32], bool& matches, uint32_t& time);

// The EAP settings kept beside an 802.1X profile: "Kavlo" "EAP", the byte
// 0x01, method, inner method and server check as one byte each, then the
// identity, anonymous identity, CA certificate, domain, client certificate and
// private key, each as a 16-bit length and its UTF-8 bytes. The secrets are
// never in it: the network manager keeps them with its connection.
std::vector<uint8_t> StoredEapRecord(const EapSettings& eap);
// False when the value is not such a record, or not a whole one.
bool ReadStoredEapRecord(const std::vector<uint8_t>& data, EapSettings& out);
