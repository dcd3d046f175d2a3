/*
 * Holds the names and numbers the NetworkManager backend uses on D-Bus. The strings are the bus
 * names, object paths and interface names it calls, and the integers are the values of
 * NetworkManager's enums and flag bits that its records are compared against. These are constants
 * only, with no state and no order of calls.
 */
#pragma once

#include <cstdint>

// NetworkManager's D-Bus names and the numbers of its API that the backend reads.
namespace nm {

inline constexpr char Service[] = "org.freedesktop.NetworkManager";
inline constexpr char ManagerPath[] = "/org/freedesktop/NetworkManager";
inline constexpr char SettingsPath[] = "/org/freedesktop/NetworkManager/Settings";
// This sits above ManagerPath and SettingsPath, so a D-Bus object manager at this path reports the
// objects under both.
inline constexpr char ObjectManagerPath[] = "/org/freedesktop";
// wpa_supplicant, which NetworkManager drives, on the same bus.
inline constexpr char SupplicantService[] = "fi.w1.wpa_supplicant1";
inline constexpr char SupplicantPath[] = "/fi/w1/wpa_supplicant1";
inline constexpr char SupplicantInterfaceName[] = "fi.w1.wpa_supplicant1.Interface";

// This is the same text as Service, but it is used as an interface name on ManagerPath, not as the
// bus peer's name.
inline constexpr char ManagerInterface[] = "org.freedesktop.NetworkManager";
inline constexpr char SettingsInterface[] = "org.freedesktop.NetworkManager.Settings";
inline constexpr char ConnectionInterface[] = "org.freedesktop.NetworkManager.Settings.Connection";
inline constexpr char DeviceInterface[] = "org.freedesktop.NetworkManager.Device";
inline constexpr char WirelessInterface[] = "org.freedesktop.NetworkManager.Device.Wireless";
inline constexpr char AccessPointInterface[] = "org.freedesktop.NetworkManager.AccessPoint";
inline constexpr char ActiveInterface[] = "org.freedesktop.NetworkManager.Connection.Active";
inline constexpr char Ip4ConfigInterface[] = "org.freedesktop.NetworkManager.IP4Config";
// These two are standard D-Bus interfaces, not NetworkManager's, and are asked of the same
// service.
inline constexpr char PropertiesInterface[] = "org.freedesktop.DBus.Properties";
inline constexpr char ObjectManagerInterface[] = "org.freedesktop.DBus.ObjectManager";

// NMDeviceType
inline constexpr uint32_t DeviceTypeWifi = 2;

// NMDeviceState
inline constexpr uint32_t DeviceUnmanaged = 10;
// Each value must equal NetworkManager's own number, because states arrive as raw integers; the
// gaps between them belong to states not listed here.
inline constexpr uint32_t DeviceUnavailable = 20;
inline constexpr uint32_t DeviceDisconnected = 30;
inline constexpr uint32_t DevicePrepare = 40;
inline constexpr uint32_t DeviceIpConfig = 70;
inline constexpr uint32_t DeviceActivated = 100;
inline constexpr uint32_t DeviceDeactivating = 110;
inline constexpr uint32_t DeviceFailed = 120;

// NMDeviceStateReason
inline constexpr uint32_t ReasonIpConfigUnavailable = 5;
inline constexpr uint32_t ReasonIpConfigExpired = 6;
inline constexpr uint32_t ReasonNoSecrets = 7;
inline constexpr uint32_t ReasonSupplicantDisconnect = 8;
inline constexpr uint32_t ReasonSupplicantConfigFailed = 9;
inline constexpr uint32_t ReasonSupplicantFailed = 10;
inline constexpr uint32_t ReasonSupplicantTimeout = 11;
inline constexpr uint32_t ReasonDhcpStartFailed = 15;
inline constexpr uint32_t ReasonDhcpError = 16;
inline constexpr uint32_t ReasonDhcpFailed = 17;
inline constexpr uint32_t ReasonUserRequested = 39;
inline constexpr uint32_t ReasonSsidNotFound = 53;

// NMActiveConnectionState
inline constexpr uint32_t ActiveActivated = 2;
// RouteOut and ICS_Ordinal1 take a connection as the PC's way out only in ActiveActivated.
inline constexpr uint32_t ActiveDeactivating = 3;

// NM80211Mode
inline constexpr uint32_t ModeAdhoc = 1;
inline constexpr uint32_t ModeInfrastructure = 2;
inline constexpr uint32_t ModeAccessPoint = 3;

// NM80211ApFlags and NM80211ApSecurityFlags
inline constexpr uint32_t ApPrivacy = 0x1;
// These are bit masks ORed together in WpaFlags and RsnFlags. Pairwise ciphers use 0x4 and 0x8,
// group ciphers 0x40 and 0x80, and key management 0x100 and up. For example, rsn 0x1000 alone
// makes FillNetworkRecord add both CCMP bits.
inline constexpr uint32_t SecPairTkip = 0x4;
inline constexpr uint32_t SecPairCcmp = 0x8;
inline constexpr uint32_t SecGroupTkip = 0x40;
inline constexpr uint32_t SecGroupCcmp = 0x80;
inline constexpr uint32_t SecKeyPsk = 0x100;
inline constexpr uint32_t SecKey8021x = 0x200;
inline constexpr uint32_t SecKeySae = 0x400;
inline constexpr uint32_t SecKeyOwe = 0x800;
inline constexpr uint32_t SecKeyOweTransition = 0x1000;
inline constexpr uint32_t SecKeyEapSuiteB192 = 0x2000;

// NMDeviceWifiCapabilities
inline constexpr uint32_t WifiCapAccessPoint = 0x40;
inline constexpr uint32_t WifiCapFrequencyValid = 0x100; // the two below are known
inline constexpr uint32_t WifiCapFrequency5Ghz = 0x400;

} // namespace nm
