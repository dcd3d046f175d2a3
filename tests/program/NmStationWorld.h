#pragma once

// The computer's own Wi-Fi as the station tests and the idle-call figures meet
// it in the NetworkManager for tests: a USB stick and the networks around it,
// named as in the simulated world, each with its real key.
inline const char* const NmStationWorld = R"({
  "wifi_devices": [{"interface": "wlx00c0ca112233", "driver": "kav8812u", "mac": "00:c0:ca:11:22:33", "usb": true}],
  "access_points": [
    {"ssid": "Lindqvist Home", "bssid": "02:00:00:00:00:01", "strength": 92, "security": "wpa2-psk",
     "passphrase": "correct horse battery", "network": "192.168.1.0/24", "lease": "192.168.1.23", "dhcp_ms": 1500},
    {"ssid": "Rosewood Office", "bssid": "02:00:00:00:00:02", "strength": 70, "security": "wpa-wpa2-psk",
     "passphrase": "rosewood office"},
    {"ssid": "Workshop WEP", "bssid": "02:00:00:00:00:03", "strength": 60, "security": "wep", "wep_auth": "shared",
     "wep_keys": ["", "", "shop1shop2sh3", ""], "wep_index": 2},
    {"ssid": "Old Router", "bssid": "02:00:00:00:00:07", "strength": 45, "security": "wpa-psk", "pairwise": ["tkip"],
     "group": "tkip", "passphrase": "old router 2009"},
    {"ssid": "Garage WEP", "bssid": "02:00:00:00:00:08", "strength": 42, "security": "wep",
     "wep_keys": ["g4r4g"]},
    {"ssid": "Cafe Amsel Guest", "bssid": "02:00:00:00:00:04", "strength": 55},
    {"ssid": "Basement Lab", "bssid": "02:00:00:00:00:05", "strength": 40, "security": "wpa2-psk",
     "passphrase": "basement lab", "hidden": true},
    {"ssid": "Neighbour WPA3", "bssid": "02:00:00:00:00:06", "strength": 30, "security": "sae",
     "passphrase": "neighbour wpa3"},
    {"ssid": "Tram Stop", "bssid": "02:00:00:00:00:1C", "strength": 25, "security": "owe"}
  ]})";
