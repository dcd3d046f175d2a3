"""The world around NetworkManager: Wi-Fi adapters and Ethernet ports, access points with
their real security and keys, the hardware radio switch, phones near the PC. It is not
NetworkManager's state, so it outlives a restart of NetworkManager; it lives in the
state folder as world.json."""

import ipaddress
import json
import os

from . import eap
from . import nmconst as nm
from . import security


class WorldAccessPoint:
    DEFAULTS = {
        'ssid': b'', 'bssid': '', 'frequency': 2412, 'strength': 70, 'security': 'open', 'pairwise': None,
        'group': None, 'passphrase': None, 'wep_keys': [], 'wep_key_type': 1, 'wep_index': 0,
        'wep_auth': 'open', 'hidden': False, 'dhcp_ms': 0, 'in_range': True, 'max_bitrate': 54000,
        'wps': False, 'network': '192.168.1.0/24', 'lease': None,
        # An 802.1X network's authentication server: the methods it proposes in order (none:
        # no server ever answers), its users' passwords, the CA file its certificate chains to
        # and whether that CA is among the system's, its certificate's name, and the client
        # certificates it accepts ({'cert', 'key', 'key_password'}: files and the key's password).
        'eap_methods': [], 'eap_users': {}, 'eap_ca_cert': '', 'eap_ca_in_system': False,
        'eap_server_name': '', 'eap_client_certs': [],
    }

    def __init__(self, **fields):
        unknown = set(fields) - set(self.DEFAULTS)
        if unknown:
            raise ValueError(f'unknown access point fields {sorted(unknown)}')
        for key, value in self.DEFAULTS.items():
            setattr(self, key, fields.get(key, value))
        self.ssid = bytes(self.ssid) if not isinstance(self.ssid, str) else self.ssid.encode()
        self.bssid = self.bssid.upper()
        if self.dhcp_ms is not None and self.dhcp_ms < 0:
            self.dhcp_ms = None  # its DHCP server is dead
        if self.security not in security.KINDS:
            raise ValueError(f'unknown security kind {self.security}')
        _, _, pairwise, group = security.KINDS[self.security]
        self.pairwise = self.pairwise or pairwise
        self.group = self.group or group
        if self.security in ('wpa-psk', 'wpa2-psk', 'wpa-wpa2-psk', 'wpa2-wpa3-psk', 'sae') and not self.passphrase:
            raise ValueError(f'{self.security} needs a passphrase')
        if self.security == 'wep' and not self.wep_keys:
            raise ValueError('wep needs wep_keys')
        if self.eap_methods and self.security not in ('wpa-eap', 'wpa2-eap', 'wpa3-eap-192'):
            raise ValueError(f'{self.security} has no authentication server')
        if not set(self.eap_methods) <= set(eap.NAMES):
            raise ValueError(f'unknown EAP methods {sorted(set(self.eap_methods) - set(eap.NAMES))}')
        if any(not {'cert', 'key'} <= set(c) for c in self.eap_client_certs):
            raise ValueError('a client certificate needs its cert and key files')

    def change(self, **fields):
        merged = {key: getattr(self, key) for key in self.DEFAULTS}
        merged.update(fields)
        self.__init__(**merged)

    def flags(self):
        return security.scan_flags(self.security, self.pairwise, self.group, self.wps)

    def pmk(self):
        return security.derive_pmk(self.passphrase, self.ssid)

    def wep_key(self):
        keys = self.wep_keys
        return security.wep_key_bytes(keys[self.wep_index], self.wep_key_type) if self.wep_index < len(keys) else None

    def router(self):
        return str(next(ipaddress.IPv4Network(self.network).hosts()))

    def station_address(self):
        net = ipaddress.IPv4Network(self.network)
        return self.lease or str(net.network_address + 100), net.prefixlen

    def to_json(self):
        out = {key: getattr(self, key) for key in self.DEFAULTS}
        out['ssid'] = {'hex': self.ssid.hex()}
        return out

    @classmethod
    def from_json(cls, data):
        data = dict(data)
        if isinstance(data.get('ssid'), dict):
            data['ssid'] = bytes.fromhex(data['ssid']['hex'])
        return cls(**data)


class WorldWifiAdapter:
    DEFAULTS = {'interface': 'wlan0', 'driver': 'rtl8xxxu', 'driver_version': '6.1.0', 'firmware_version': '',
                'mac': '00:C0:CA:11:22:33', 'usb': True, 'ap': True, 'managed': True, 'available': True,
                'scan_rand_mac': True, 'bands': ['2.4', '5']}

    def __init__(self, **fields):
        unknown = set(fields) - set(self.DEFAULTS)
        if unknown:
            raise ValueError(f'unknown Wi-Fi device fields {sorted(unknown)}')
        for key, value in self.DEFAULTS.items():
            setattr(self, key, fields.get(key, value))
        self.mac = self.mac.upper()
        if not set(self.bands) <= {'2.4', '5', '6'}:
            raise ValueError(f'unknown bands {self.bands}: NetworkManager tells 2.4, 5 and 6 GHz')

    def to_json(self):
        return {key: getattr(self, key) for key in self.DEFAULTS}


class WorldEthernetPort:
    DEFAULTS = {'interface': 'eth0', 'driver': 'e1000e', 'mac': '52:54:00:12:34:56', 'carrier': True,
                'address': '10.0.2.15/24', 'gateway': '10.0.2.2', 'dhcp_ms': 0}

    def __init__(self, **fields):
        unknown = set(fields) - set(self.DEFAULTS)
        if unknown:
            raise ValueError(f'unknown Ethernet fields {sorted(unknown)}')
        for key, value in self.DEFAULTS.items():
            setattr(self, key, fields.get(key, value))
        self.mac = self.mac.upper()

    def to_json(self):
        return {key: getattr(self, key) for key in self.DEFAULTS}


class World:
    def __init__(self, data):
        unknown = set(data) - {'now_ms', 'hardware_radio', 'scan_ms', 'association_ms', 'agent_manager_ms',
                               'wifi_devices', 'ethernet_devices', 'access_points', 'phones', 'version',
                               'client_user'}
        if unknown:
            raise ValueError(f'unknown world fields {sorted(unknown)}')
        self.now_ms = data.get('now_ms', 0)
        # NetworkManager's version: an older one lacks the calls it did not have yet.
        self.version = data.get('version', nm.VERSION)
        self.hardware_radio = data.get('hardware_radio', True)
        self.scan_ms = data.get('scan_ms', 0)
        self.association_ms = data.get('association_ms', 0)
        # How long after taking its name NetworkManager exports its agent manager.
        self.agent_manager_ms = data.get('agent_manager_ms', 0)
        self.wifi_devices = [WorldWifiAdapter(**d) for d in data.get('wifi_devices', [])]
        self.ethernet_devices = [WorldEthernetPort(**d) for d in data.get('ethernet_devices', [])]
        self.access_points = [WorldAccessPoint.from_json(a) for a in data.get('access_points', [])]
        self.phones = {p['mac'].upper(): p.get('hostname', '') for p in data.get('phones', [])}
        # The user every client of the bus runs as, unless told otherwise for one (SetClientUser).
        self.client_user = data.get('client_user', 'root')

    def access_point(self, bssid):
        return next((a for a in self.access_points if a.bssid == bssid.upper()), None)

    def in_range(self):
        return [a for a in self.access_points if a.in_range]

    def to_json(self):
        return {
            'now_ms': self.now_ms, 'version': self.version, 'hardware_radio': self.hardware_radio,
            'scan_ms': self.scan_ms,
            'association_ms': self.association_ms,
            'agent_manager_ms': self.agent_manager_ms,
            'wifi_devices': [d.to_json() for d in self.wifi_devices],
            'ethernet_devices': [d.to_json() for d in self.ethernet_devices],
            'access_points': [a.to_json() for a in self.access_points],
            'phones': [{'mac': mac, 'hostname': name} for mac, name in self.phones.items()],
            'client_user': self.client_user,
        }


class StateFolder:
    """The fake's folder: the world, NetworkManager's own state file (radio switch,
    connection timestamps and seen BSSIDs), its saved profiles and dnsmasq's lease files."""

    def __init__(self, path):
        self.path = path
        self.connections_dir = os.path.join(path, 'system-connections')
        os.makedirs(self.connections_dir, exist_ok=True)
        self.world_file = os.path.join(path, 'world.json')
        self.state_file = os.path.join(path, 'NetworkManager.state.json')
        self.state = self._read(self.state_file) or {'WirelessEnabled': True, 'connections': {}}

    @staticmethod
    def _read(path):
        if not os.path.exists(path):
            return None
        with open(path, encoding='utf-8') as f:
            return json.load(f)

    def load_world(self, initial_file):
        """The world as it was when NetworkManager last ran, else the test's initial world."""
        data = self._read(self.world_file)
        if data is None and initial_file:
            data = self._read(initial_file)
        return World(data or {})

    def save_world(self, world):
        self._write(self.world_file, world.to_json())

    def _write(self, path, data):
        with open(path + '.tmp', 'w', encoding='utf-8') as f:
            json.dump(data, f, indent=1)
        os.replace(path + '.tmp', path)

    def wireless_enabled(self):
        return self.state['WirelessEnabled']

    def set_wireless_enabled(self, enabled):
        self.state['WirelessEnabled'] = enabled
        self._write(self.state_file, self.state)

    def connection_state(self, uuid):
        return self.state['connections'].get(uuid, {})

    def set_connection_state(self, uuid, **values):
        self.state['connections'].setdefault(uuid, {}).update(values)
        self._write(self.state_file, self.state)

    def forget_connection(self, uuid):
        self.state['connections'].pop(uuid, None)
        self._write(self.state_file, self.state)

    def leases_file(self, interface):
        return os.path.join(self.path, f'dnsmasq-{interface}.leases')
