"""wpa_supplicant beside NetworkManager on the same bus, as far as its clients here read
it: an object per interface NetworkManager runs, found with GetInterface, and the EAP
signal on it (wpa_supplicant 2.10 dbus_new.c, dbus_new_handlers.c)."""

import dbus
import dbus.service

SERVICE = 'fi.w1.wpa_supplicant1'
PATH = '/fi/w1/wpa_supplicant1'
INTERFACE = SERVICE + '.Interface'


class SupplicantInterface(dbus.service.Object):
    # dbusmock looks up every object's methods in these first
    interface = INTERFACE
    methods = {}

    def __init__(self, bus_name, path):
        super().__init__(bus_name, path)
        self.path = path

    @dbus.service.signal(INTERFACE, signature='ss')
    def EAP(self, status, parameter):
        """dbus_new.c wpas_dbus_signal_eap_status."""


class Supplicant(dbus.service.Object):
    interface = SERVICE
    methods = {}

    def __init__(self, bus):
        self.bus_name = dbus.service.BusName(SERVICE, bus)
        super().__init__(self.bus_name, PATH)
        self.interfaces = {}
        self._next_id = 0

    def add(self, ifname):
        """NetworkManager created the interface (CreateInterface): each one gets the next
        number, never reused (dbus_new.c wpas_dbus_register_interface)."""
        if ifname not in self.interfaces:
            self.interfaces[ifname] = SupplicantInterface(self.bus_name, f'{PATH}/Interfaces/{self._next_id}')
            self._next_id += 1

    def remove(self, ifname):
        interface = self.interfaces.pop(ifname, None)
        if interface is not None:
            interface.remove_from_connection()

    def signal_eap(self, ifname, events):
        interface = self.interfaces.get(ifname)
        for status, parameter in events if interface else ():
            interface.EAP(status, parameter)

    @dbus.service.method(SERVICE, in_signature='s', out_signature='o')
    def GetInterface(self, ifname):
        """dbus_new_handlers.c wpas_dbus_handler_get_interface."""
        interface = self.interfaces.get(str(ifname))
        if interface is None:
            raise dbus.exceptions.DBusException('wpa_supplicant knows nothing about this interface.',
                                                name=f'{SERVICE}.InterfaceUnknown')
        return dbus.ObjectPath(interface.path)
