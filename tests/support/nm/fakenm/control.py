"""The tests' control of the world around the fake NetworkManager, on the same bus name:
com.kavlo.Zarnwell.TestWorld at /com/kavlo/Zarnwell/TestWorld."""

import dbus
import dbus.service

from .dbustypes import from_dbus
from .ethernet import EthernetDevice
from .wifi import WifiDevice
from .world import WorldAccessPoint, WorldEthernetPort, WorldWifiAdapter

INTERFACE = 'com.kavlo.Zarnwell.TestWorld'
PATH = '/com/kavlo/Zarnwell/TestWorld'


def _invalid(message):
    return dbus.exceptions.DBusException(message, name=f'{INTERFACE}.Invalid')


def _fields(options):
    fields = {str(k): from_dbus(v) for k, v in options.items()}
    if isinstance(fields.get('ssid'), str):
        fields['ssid'] = fields['ssid'].encode()
    return fields


class TestWorld(dbus.service.Object):
    # dbusmock looks up every object's methods in these first
    interface = INTERFACE
    methods = {}

    def __init__(self, fake):
        super().__init__(fake.bus_name, PATH)
        self.fake = fake

    @dbus.service.signal(INTERFACE)
    def Ready(self):
        """Every object of NetworkManager is there: a client may begin."""

    def _change(self, action):
        """Runs a change of the world as one operation and tells the devices."""
        with self.fake.operation():
            try:
                result = action()
            except (ValueError, KeyError, TypeError) as error:
                raise _invalid(str(error)) from None
            self.fake.world_changed()
            return result

    # Devices

    @dbus.service.method(INTERFACE, in_signature='a{sv}', out_signature='o')
    def AddWifiDevice(self, options):
        def add():
            hardware = WorldWifiAdapter(**_fields(options))
            self._check_new_interface(hardware.interface)
            self.fake.world.wifi_devices.append(hardware)
            return self.fake.add_device(WifiDevice, hardware).path
        return self._change(add)

    @dbus.service.method(INTERFACE, in_signature='a{sv}', out_signature='o')
    def AddEthernetDevice(self, options):
        def add():
            hardware = WorldEthernetPort(**_fields(options))
            self._check_new_interface(hardware.interface)
            self.fake.world.ethernet_devices.append(hardware)
            return self.fake.add_device(EthernetDevice, hardware).path
        return self._change(add)

    def _check_new_interface(self, interface):
        if self._device(interface, required=False):
            raise ValueError(f'a device {interface} exists already')

    def _device(self, interface, required=True):
        device = next((d for d in self.fake.devices if d.hardware.interface == interface), None)
        if device is None and required:
            raise ValueError(f'no device {interface}')
        return device

    @dbus.service.method(INTERFACE, in_signature='s', out_signature='')
    def RemoveDevice(self, interface):
        def remove():
            device = self._device(str(interface))
            for group in (self.fake.world.wifi_devices, self.fake.world.ethernet_devices):
                if device.hardware in group:
                    group.remove(device.hardware)
            self.fake.remove_device(device)
        self._change(remove)

    @dbus.service.method(INTERFACE, in_signature='sa{sv}', out_signature='')
    def SetDevice(self, interface, changes):
        def change():
            hardware = self._device(str(interface)).hardware
            for key, value in _fields(changes).items():
                if key not in ('managed', 'available', 'carrier', 'scan_rand_mac', 'address', 'gateway', 'dhcp_ms') \
                        or not hasattr(hardware, key):
                    raise ValueError(f'{key} cannot be changed on {interface}')
                setattr(hardware, key, value)
        self._change(change)

    @dbus.service.method(INTERFACE, in_signature='b', out_signature='')
    def SetHardwareRadio(self, on):
        def change():
            self.fake.world.hardware_radio = bool(on)
            self.fake.manager.radio_changed()
        self._change(change)

    # Access points

    @dbus.service.method(INTERFACE, in_signature='a{sv}', out_signature='s')
    def AddAccessPoint(self, options):
        def add():
            ap = WorldAccessPoint(**_fields(options))
            if not ap.bssid or self.fake.world.access_point(ap.bssid):
                raise ValueError(f'an access point needs a BSSID of its own, not {ap.bssid!r}')
            self.fake.world.access_points.append(ap)
            return ap.bssid
        return self._change(add)

    @dbus.service.method(INTERFACE, in_signature='sa{sv}', out_signature='')
    def SetAccessPoint(self, bssid, changes):
        def change():
            ap = self._access_point(bssid)
            fields = _fields(changes)
            if 'bssid' in fields:
                raise ValueError('the BSSID of an access point does not change')
            ap.change(**fields)
        self._change(change)

    @dbus.service.method(INTERFACE, in_signature='s', out_signature='')
    def RemoveAccessPoint(self, bssid):
        self._change(lambda: self.fake.world.access_points.remove(self._access_point(bssid)))

    def _access_point(self, bssid):
        ap = self.fake.world.access_point(str(bssid))
        if ap is None:
            raise ValueError(f'no access point {bssid}')
        return ap

    @dbus.service.method(INTERFACE, in_signature='a{sv}', out_signature='')
    def SetTiming(self, options):
        def change():
            for key, value in _fields(options).items():
                if key not in ('scan_ms', 'association_ms', 'agent_manager_ms'):
                    raise ValueError(f'unknown timing {key}')
                setattr(self.fake.world, key, int(value))
        self._change(change)

    # Time

    @dbus.service.method(INTERFACE, in_signature='t', out_signature='')
    def AdvanceTime(self, ms):
        self.fake.advance(int(ms))

    @dbus.service.method(INTERFACE, in_signature='', out_signature='t')
    def Now(self):
        return dbus.UInt64(self.fake.clock.now_ms)

    # Phones on the hotspot

    @dbus.service.method(INTERFACE, in_signature='ssays', out_signature='s')
    def JoinHotspot(self, mac, hostname, ssid, passphrase):
        """A phone joins the hotspot broadcasting `ssid` knowing `passphrase` ('' for none);
        returns the address it leased ('' when the hotspot serves no DHCP)."""
        ssid = bytes(int(b) for b in ssid)
        hotspot = self.fake.hotspots.find(ssid)
        if hotspot is None:
            raise dbus.exceptions.DBusException(f'no hotspot broadcasts {ssid!r}', name=f'{INTERFACE}.NotFound')
        if not hotspot.admits(ssid, str(passphrase) or None):
            raise dbus.exceptions.DBusException('the hotspot refused the key', name=f'{INTERFACE}.Refused')
        with self.fake.operation():
            return hotspot.join(str(mac).upper(), str(hostname)) or ''

    @dbus.service.method(INTERFACE, in_signature='s', out_signature='')
    def LeaveHotspot(self, mac):
        for hotspot in self.fake.hotspots.running:
            hotspot.leave(str(mac).upper())

    @dbus.service.method(INTERFACE, in_signature='s', out_signature='a(sss)')
    def HotspotStations(self, interface):
        """The stations associated with the hotspot on `interface`: MAC, leased address, name."""
        hotspot = next((h for h in self.fake.hotspots.running if h.interface == interface), None)
        stations = hotspot.stations.items() if hotspot else []
        return dbus.Array([(mac, address or '', name) for mac, (address, name) in stations], signature='(sss)')

    # Policy and observation

    @dbus.service.method(INTERFACE, in_signature='ss', out_signature='')
    def SetPermission(self, action, result):
        """What polkit answers for `action`: 'yes', 'no' or 'auth'."""
        if str(result) not in ('yes', 'no', 'auth'):
            raise _invalid(f'a permission is yes, no or auth, not {result}')
        with self.fake.operation():
            self.fake.manager.set_permission(str(action), str(result))

    @dbus.service.method(INTERFACE, in_signature='ss', out_signature='')
    def SetClientUser(self, bus_name, user):
        """The client of unique name `bus_name` runs as `user` (another local user of the
        machine), not as the world's client_user."""
        self.fake.client_users[str(bus_name)] = str(user)

    @dbus.service.method(INTERFACE, in_signature='b', out_signature='')
    def HoldPolkit(self, held):
        """Polkit slow to answer: what waits for its answer waits until it is let go
        (Device.Disconnect), and gets the answer SetPermission gives."""
        with self.fake.operation():
            self.fake.manager.hold_polkit(bool(held))

    @dbus.service.method(INTERFACE, in_signature='', out_signature='a(sss)')
    def CallLog(self):
        """Every method call clients made on NetworkManager's objects: interface, member, path."""
        return dbus.Array(self.fake.calls, signature='(sss)')

    @dbus.service.method(INTERFACE, in_signature='', out_signature='')
    def ClearCallLog(self):
        self.fake.calls.clear()
