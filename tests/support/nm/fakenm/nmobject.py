"""The base of every object the fake exports: typed properties per interface, the
standard PropertiesChanged on every change, ObjectManager announcements, and
introspection that tells each property's real type and access."""

from xml.etree import ElementTree

import dbus
import dbus.service
import dbusmock
from dbusmock.mockobject import DBusMockObject, MOCK_IFACE

from . import nmconst as nm
from .dbustypes import to_dbus, from_dbus, signature_of
from .schema import PROPERTIES

_DEFAULTS = {'s': '', 'o': '/', 'b': False}


def _default(signature):
    if signature in _DEFAULTS:
        return _DEFAULTS[signature]
    if signature.startswith('a{'):
        return {}
    if signature.startswith('a'):
        return []
    if signature.startswith('('):
        return (0, 0)
    return 0


def dbus_error(name, message):
    return dbus.exceptions.DBusException(message, name=name)


class NMObject(DBusMockObject):
    """An exported NetworkManager object. `values` gives, per interface the object
    has, the properties that differ from their type's empty value."""

    # interface -> {signal name: signature}, for introspection
    SIGNALS = {}

    def __init__(self, fake, path, values, exported=True):
        interfaces = list(values)
        DBusMockObject.__init__(self, fake.bus_name, path, interfaces[0], {}, None, False)
        if not exported:
            # Off the bus until export(): nothing is served before this returns.
            self.remove_from_connection()
        self.fake = fake
        self.logfile = fake.logfile
        self.is_logfile_owner = False
        self.object_manager = None
        self.props = {}
        for iface in interfaces:
            schema = PROPERTIES[iface]
            given = values[iface]
            unknown = set(given) - set(schema)
            assert not unknown, f'{iface} has no properties {unknown}'
            self.props[iface] = {name: to_dbus(sig, given.get(name, _default(sig)))
                                 for name, (sig, _) in schema.items()}
        if exported:
            self.export()

    def export(self):
        if self.path not in dbusmock.mockobject.objects:
            if not list(self.locations):
                self.add_to_connection(self.fake.bus, self.path)
            dbusmock.mockobject.objects[self.path] = self
            self.fake.object_manager.announce_added(self)

    def unexport(self):
        self.fake.object_manager.announce_removed(self)
        del dbusmock.mockobject.objects[self.path]
        self.remove_from_connection()

    def get(self, iface, name):
        return from_dbus(self.props[iface][name])

    def update(self, iface, **changes):
        """Set properties of one interface; one PropertiesChanged for those that changed."""
        schema = PROPERTIES[iface]
        changed = {}
        for name, value in changes.items():
            typed = to_dbus(schema[name][0], value)
            if from_dbus(self.props[iface][name]) != from_dbus(typed):
                self.props[iface][name] = typed
                changed[name] = typed
        if changed:
            self.emit(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as',
                      iface, dbus.Dictionary(changed, signature='sv'), dbus.Array([], signature='s'))

    def emit(self, iface, name, signature, *args):
        message = dbus.lowlevel.SignalMessage(self.path, iface, name)
        if signature:
            message.append(*args, signature=signature)
        for location in self.locations:
            location[0].send_message(message)
        self.log(f'emit {self.path} {iface}.{name} {[from_dbus(a) for a in args]}')

    def _message_cb(self, connection, message):
        # Every call a client makes on NetworkManager's objects, for tests that count them.
        if message.get_interface() not in (MOCK_IFACE,):
            self.fake.record_call(message)
        DBusMockObject._message_cb(self, connection, message)

    # org.freedesktop.DBus.Properties, answered as GDBus answers for NetworkManager

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='ss', out_signature='v')
    def Get(self, interface_name, property_name):
        props = self._interface_props(interface_name)
        if property_name not in props:
            raise dbus_error('org.freedesktop.DBus.Error.InvalidArgs', f"No such property '{property_name}'")
        return props[property_name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='s', out_signature='a{sv}')
    def GetAll(self, interface_name, *_, **__):
        return dbus.Dictionary(self._interface_props(interface_name), signature='sv')

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='ssv', out_signature='',
                         sender_keyword='sender')
    def Set(self, interface_name, property_name, value, sender=None):
        props = self._interface_props(interface_name)
        if property_name not in props:
            raise dbus_error('org.freedesktop.DBus.Error.InvalidArgs', f"No such property '{property_name}'")
        signature, access = PROPERTIES[interface_name][property_name]
        if access != 'readwrite':
            raise dbus_error('org.freedesktop.DBus.Error.PropertyReadOnly',
                             f"Property '{property_name}' is not writable")
        if signature_of(value) != signature:
            raise dbus_error('org.freedesktop.DBus.Error.InvalidArgs',
                             f"Error setting property '{property_name}': Expected type '{signature}' "
                             f"but got '{signature_of(value)}'")
        self.set_property(interface_name, property_name, from_dbus(value))

    def set_property(self, iface, name, value):
        """A client wrote a writable property; subclasses act on it."""
        self.update(iface, **{name: value})

    def _interface_props(self, interface_name):
        if interface_name not in self.props:
            raise dbus_error('org.freedesktop.DBus.Error.InvalidArgs', f"No such interface '{interface_name}'")
        return self.props[interface_name]

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature='', out_signature='s',
                         path_keyword='object_path', connection_keyword='connection')
    def Introspect(self, object_path, connection):
        tree = ElementTree.fromstring(dbus.service.Object.Introspect(self, object_path, connection))
        for iface, props in self.props.items():
            element = tree.find(f".//interface[@name='{iface}']")
            if element is None:
                element = ElementTree.SubElement(tree, 'interface', {'name': iface})
            for name, signature in self.SIGNALS.get(iface, {}).items():
                signal = ElementTree.SubElement(element, 'signal', {'name': name})
                for arg in dbus.Signature(signature):
                    ElementTree.SubElement(signal, 'arg', {'type': str(arg)})
            for name in props:
                signature, access = PROPERTIES[iface][name]
                ElementTree.SubElement(element, 'property', {'name': name, 'type': signature, 'access': access})
        return ElementTree.tostring(tree, encoding='unicode')


class ObjectManagerRoot:
    """The ObjectManager NetworkManager serves at /org/freedesktop: dbusmock's main
    object, given a GetManagedObjects that lists every NetworkManager interface."""

    def __init__(self, main, fake):
        self.main = main
        self.fake = fake
        # dbusmock calls a plain function with the object it serves.
        main.AddMethod(nm.IFACE_OBJECT_MANAGER, 'GetManagedObjects', '', 'a{oa{sa{sv}}}',
                       lambda _main: self._get_managed_objects())

    def _get_managed_objects(self):
        self.fake.calls.append((nm.IFACE_OBJECT_MANAGER, 'GetManagedObjects', nm.ROOT_PATH))
        return self.managed_objects()

    @staticmethod
    def _exported():
        return [o for o in dbusmock.get_objects() if isinstance(dbusmock.get_object(o), NMObject)]

    def managed_objects(self):
        return dbus.Dictionary({dbus.ObjectPath(path): self._interfaces(dbusmock.get_object(path))
                                for path in self._exported()}, signature='oa{sa{sv}}')

    @staticmethod
    def _interfaces(obj):
        return dbus.Dictionary({iface: dbus.Dictionary(props, signature='sv') for iface, props in obj.props.items()},
                               signature='sa{sv}')

    def announce_added(self, obj):
        self._emit('InterfacesAdded', 'oa{sa{sv}}', dbus.ObjectPath(obj.path), self._interfaces(obj))

    def announce_removed(self, obj):
        self._emit('InterfacesRemoved', 'oas', dbus.ObjectPath(obj.path), dbus.Array(list(obj.props), signature='s'))

    def _emit(self, name, signature, *args):
        NMObject.emit(self.main, nm.IFACE_OBJECT_MANAGER, name, signature, *args)
