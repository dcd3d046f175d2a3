"""A running hotspot: the shared address NetworkManager gives the device, the dnsmasq it
starts for DHCP (range .10 to .254 of that network, leases written as dnsmasq writes them)
and the phones that join it with the right key."""

import ipaddress

from . import security

LEASE_SECONDS = 3600  # dnsmasq --dhcp-range=...,60m as NetworkManager starts it


class Hotspot:
    def __init__(self, fake, device, profile):
        self.fake = fake
        self.device = device
        self.profile = profile
        ipv4 = profile.get('ipv4', {})
        addresses = ipv4.get('address-data', [])
        # nm-device.c shared_ip4_config: the first address, else 10.42.x.1/24.
        self.address, self.prefix = (addresses[0]['address'], addresses[0]['prefix']) if addresses \
            else ('10.42.0.1', 24)
        self.network = ipaddress.IPv4Network(f'{self.address}/{self.prefix}', strict=False)
        self.stations = {}  # MAC -> (address, hostname)
        self.serving_dhcp = ipv4.get('method') == 'shared'

    @property
    def ssid(self):
        return self.profile['802-11-wireless']['ssid']

    @property
    def interface(self):
        return self.device.get('org.freedesktop.NetworkManager.Device', 'Interface')

    def admits(self, ssid, passphrase):
        """Whether a phone knowing `passphrase` gets in: the hotspot judges by its own key."""
        if bytes(ssid) != self.ssid:
            return False
        wsec = self.profile.get('802-11-wireless-security')
        if wsec is None:
            return True
        if wsec['key-mgmt'] == 'wpa-psk':
            return passphrase is not None and security.valid_wpa_psk(passphrase) and \
                security.derive_pmk(passphrase, self.ssid) == security.derive_pmk(wsec['psk'], self.ssid)
        if wsec['key-mgmt'] == 'sae':
            return passphrase == wsec.get('psk')
        if wsec['key-mgmt'] == 'none':
            index = wsec.get('wep-tx-keyidx', 0)
            key_type = wsec.get('wep-key-type', 0)
            return passphrase is not None and \
                security.wep_key_bytes(passphrase, key_type) == security.wep_key_bytes(wsec.get(f'wep-key{index}'),
                                                                                      key_type)
        return False

    def join(self, mac, hostname):
        """The phone associates; dnsmasq leases it the first free address from .10 on."""
        if not self.serving_dhcp:
            self.stations[mac] = (None, hostname)
            return None
        taken = {a for a, _ in self.stations.values()}
        hosts = [h for h in self.network.hosts() if int(h) - int(self.network.network_address) >= 10]
        address = self.stations.get(mac, (None, None))[0] or next(str(h) for h in hosts
                                                                    if str(h) not in taken and str(h) != self.address)
        self.stations[mac] = (address, hostname)
        self.write_leases()
        return address

    def leave(self, mac):
        """The phone leaves: its association ends, its lease stays until it expires."""
        self.stations.pop(mac, None)

    def write_leases(self):
        expiry = self.fake.wall_clock() + LEASE_SECONDS
        with open(self.fake.state.leases_file(self.interface), 'w', encoding='utf-8') as f:
            for mac, (address, hostname) in self.stations.items():
                if address:
                    f.write(f'{expiry} {mac.lower()} {address} {hostname or "*"} 01:{mac.lower()}\n')


class Hotspots:
    def __init__(self, fake):
        self.fake = fake
        self.running = []

    def start(self, device, profile):
        hotspot = Hotspot(self.fake, device, profile)
        self.running.append(hotspot)
        return hotspot

    def stop(self, hotspot):
        """dnsmasq is stopped; its lease file stays behind as it does on a real system."""
        if hotspot in self.running:
            self.running.remove(hotspot)

    def find(self, ssid):
        return next((h for h in self.running if h.ssid == bytes(ssid)), None)
