"""An Ethernet device: the PC's way to the Internet that a hotspot shares. Plugged with a
carrier, NetworkManager makes its "Wired connection 1" and brings it up by DHCP."""

from . import nmconst as nm
from . import profile as prof
from .device import Device


class EthernetDevice(Device):
    def __init__(self, fake, index, hardware):
        self.hardware = hardware
        mac = hardware.mac
        super().__init__(fake, f'/org/freedesktop/NetworkManager/Devices/{index}', index, {
            nm.IFACE_DEVICE: {
                'Udi': f'/sys/devices/pci0000:00/0000:00:1f.6/net/{hardware.interface}', 'Path': 'pci-0000:00:1f.6',
                'Interface': hardware.interface, 'IpInterface': hardware.interface, 'Driver': hardware.driver,
                'Capabilities': nm.DEVICE_CAP_NM_SUPPORTED | nm.DEVICE_CAP_CARRIER_DETECT, 'Managed': True,
                'Autoconnect': True, 'DeviceType': nm.DEVICE_TYPE_ETHERNET, 'HwAddress': mac},
            nm.IFACE_WIRED: {'HwAddress': mac, 'PermHwAddress': mac, 'Speed': 1000,
                             'Carrier': hardware.carrier},
        })

    def available(self):
        return self.hardware.carrier

    def available_reason(self):
        return nm.REASON_CARRIER

    def unavailable_reason(self):
        return nm.REASON_CARRIER

    def state_left_behind(self, new, old):
        super().state_left_behind(new, old)
        if new == nm.DEV_DISCONNECTED and old < nm.DEV_DISCONNECTED and not any(
                self.connection_available(c.profile, user_request=True) is None for c in self.fake.settings.connections):
            self._add_default_connection()
        if new >= nm.DEV_DISCONNECTED and old < nm.DEV_DISCONNECTED or new < nm.DEV_DISCONNECTED:
            self.recheck_available_connections()

    def _add_default_connection(self):
        """nm-settings.c default_wired_connection_create: "Wired connection N", in memory."""
        taken = {c.id for c in self.fake.settings.connections}
        name = next(f'Wired connection {i}' for i in range(1, 1000) if f'Wired connection {i}' not in taken)
        profile = prof.normalize({'connection': {'id': name, 'type': '802-3-ethernet', 'autoconnect-priority': -999,
                                                 'interface-name': self.hardware.interface},
                                  '802-3-ethernet': {}})
        self.fake.settings.add(profile, unsaved=True, volatile=False)

    def compatible(self, profile):
        if profile['connection']['type'] != '802-3-ethernet':
            return 'connection type is not "802-3-ethernet"'
        name = profile['connection'].get('interface-name')
        if name and name != self.hardware.interface:
            return 'mismatching interface name'
        return None

    def profile_available(self, profile, user_request, specific_object):
        return None

    def configure(self):
        self.fake.defer(lambda ac=self.act: self.act is ac and self.state == nm.DEV_CONFIG and self.stage3())

    def start_dhcp(self):
        if self.hardware.dhcp_ms is not None:
            self.after(self.hardware.dhcp_ms, self._leased)

    def _leased(self):
        if self.state != nm.DEV_IP_CONFIG or self.ip.get('ipv4') != 'pending':
            return
        address, prefix = self.hardware.address.split('/')
        gateway = self.hardware.gateway
        self.ip4config.set(address, int(prefix), gateway, [gateway] if gateway else [])
        self.ip_result('ipv4', 'ready')

    def world_changed(self):
        self.update(nm.IFACE_WIRED, Carrier=self.hardware.carrier)
        self.managed_changed()
