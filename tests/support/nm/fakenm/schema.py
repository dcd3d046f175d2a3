"""The properties of every interface the fake serves, with the type and access
NetworkManager 1.42 gives them. A test compares this (through the running fake's
introspection) with NetworkManager's own introspection XML."""

from . import nmconst as nm

R, RW = 'read', 'readwrite'

PROPERTIES = {
    nm.IFACE_MANAGER: {
        'Devices': ('ao', R), 'AllDevices': ('ao', R), 'Checkpoints': ('ao', R),
        'NetworkingEnabled': ('b', R), 'WirelessEnabled': ('b', RW), 'WirelessHardwareEnabled': ('b', R),
        'WwanEnabled': ('b', RW), 'WwanHardwareEnabled': ('b', R), 'WimaxEnabled': ('b', RW),
        'WimaxHardwareEnabled': ('b', R), 'RadioFlags': ('u', R), 'ActiveConnections': ('ao', R),
        'PrimaryConnection': ('o', R), 'PrimaryConnectionType': ('s', R), 'Metered': ('u', R),
        'ActivatingConnection': ('o', R), 'Startup': ('b', R), 'Version': ('s', R), 'VersionInfo': ('au', R),
        'Capabilities': ('au', R), 'State': ('u', R), 'Connectivity': ('u', R),
        'ConnectivityCheckAvailable': ('b', R), 'ConnectivityCheckEnabled': ('b', RW),
        'ConnectivityCheckUri': ('s', R), 'GlobalDnsConfiguration': ('a{sv}', RW),
    },
    nm.IFACE_DEVICE: {
        'Udi': ('s', R), 'Path': ('s', R), 'Interface': ('s', R), 'IpInterface': ('s', R), 'Driver': ('s', R),
        'DriverVersion': ('s', R), 'FirmwareVersion': ('s', R), 'Capabilities': ('u', R), 'Ip4Address': ('u', R),
        'State': ('u', R), 'StateReason': ('(uu)', R), 'ActiveConnection': ('o', R), 'Ip4Config': ('o', R),
        'Dhcp4Config': ('o', R), 'Ip6Config': ('o', R), 'Dhcp6Config': ('o', R), 'Managed': ('b', RW),
        'Autoconnect': ('b', RW), 'FirmwareMissing': ('b', R), 'NmPluginMissing': ('b', R), 'DeviceType': ('u', R),
        'AvailableConnections': ('ao', R), 'PhysicalPortId': ('s', R), 'Mtu': ('u', R), 'Metered': ('u', R),
        'LldpNeighbors': ('aa{sv}', R), 'Real': ('b', R), 'Ip4Connectivity': ('u', R), 'Ip6Connectivity': ('u', R),
        'InterfaceFlags': ('u', R), 'HwAddress': ('s', R), 'Ports': ('ao', R),
    },
    nm.IFACE_WIRELESS: {
        'HwAddress': ('s', R), 'PermHwAddress': ('s', R), 'Mode': ('u', R), 'Bitrate': ('u', R),
        'AccessPoints': ('ao', R), 'ActiveAccessPoint': ('o', R), 'WirelessCapabilities': ('u', R),
        'LastScan': ('x', R),
    },
    nm.IFACE_WIRED: {
        'HwAddress': ('s', R), 'PermHwAddress': ('s', R), 'Speed': ('u', R), 'S390Subchannels': ('as', R),
        'Carrier': ('b', R),
    },
    nm.IFACE_AP: {
        'Flags': ('u', R), 'WpaFlags': ('u', R), 'RsnFlags': ('u', R), 'Ssid': ('ay', R), 'Frequency': ('u', R),
        'HwAddress': ('s', R), 'Mode': ('u', R), 'MaxBitrate': ('u', R), 'Strength': ('y', R), 'LastSeen': ('i', R),
    },
    nm.IFACE_SETTINGS: {
        'Connections': ('ao', R), 'Hostname': ('s', R), 'CanModify': ('b', R),
    },
    nm.IFACE_CONNECTION: {
        'Unsaved': ('b', R), 'Flags': ('u', R), 'Filename': ('s', R),
    },
    nm.IFACE_ACTIVE: {
        'Connection': ('o', R), 'SpecificObject': ('o', R), 'Id': ('s', R), 'Uuid': ('s', R), 'Type': ('s', R),
        'Devices': ('ao', R), 'State': ('u', R), 'StateFlags': ('u', R), 'Default': ('b', R), 'Ip4Config': ('o', R),
        'Dhcp4Config': ('o', R), 'Default6': ('b', R), 'Ip6Config': ('o', R), 'Dhcp6Config': ('o', R),
        'Vpn': ('b', R), 'Controller': ('o', R), 'Master': ('o', R),
    },
    nm.IFACE_IP4CONFIG: {
        'Addresses': ('aau', R), 'AddressData': ('aa{sv}', R), 'Gateway': ('s', R), 'Routes': ('aau', R),
        'RouteData': ('aa{sv}', R), 'Nameservers': ('au', R), 'NameserverData': ('aa{sv}', R),
        'Domains': ('as', R), 'Searches': ('as', R), 'DnsOptions': ('as', R), 'DnsPriority': ('i', R),
        'WinsServers': ('au', R), 'WinsServerData': ('as', R),
    },
    nm.IFACE_AGENT_MANAGER: {},
    nm.IFACE_OBJECT_MANAGER: {},
}
