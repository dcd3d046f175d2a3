"""The Manager object and the active connections it hands out (nm-manager.c,
nm-active-connection.c, nm-act-request.c)."""

import copy

import dbus
import dbus.service

from . import nmconst as nm
from . import profile as prof
from .dbustypes import from_dbus
from .nmobject import NMObject, dbus_error
from .wifi import WifiDevice

PERMISSIONS = [
    'org.freedesktop.NetworkManager.enable-disable-network', 'org.freedesktop.NetworkManager.enable-disable-wifi',
    'org.freedesktop.NetworkManager.enable-disable-wwan', 'org.freedesktop.NetworkManager.enable-disable-wimax',
    'org.freedesktop.NetworkManager.sleep-wake', 'org.freedesktop.NetworkManager.network-control',
    'org.freedesktop.NetworkManager.wifi.scan', 'org.freedesktop.NetworkManager.wifi.share.protected',
    'org.freedesktop.NetworkManager.wifi.share.open', 'org.freedesktop.NetworkManager.settings.modify.system',
    'org.freedesktop.NetworkManager.settings.modify.own', 'org.freedesktop.NetworkManager.settings.modify.hostname',
    'org.freedesktop.NetworkManager.settings.modify.global-dns', 'org.freedesktop.NetworkManager.reload',
    'org.freedesktop.NetworkManager.checkpoint-rollback',
    'org.freedesktop.NetworkManager.enable-disable-statistics',
    'org.freedesktop.NetworkManager.enable-disable-connectivity-check',
]
NETWORK_CONTROL = 'org.freedesktop.NetworkManager.network-control'
ENABLE_DISABLE_WIFI = 'org.freedesktop.NetworkManager.enable-disable-wifi'
MANUFACTURER_DEFAULT_SSIDS = {b'linksys', b'linksys-a', b'linksys-g', b'default', b'belkin54g', b'NETGEAR', b'o2DSL',
                              b'WLAN', b'ALICE-WLAN', b'Speedport W 501V', b'TURBONETT'}


def version_of(fake):
    return tuple(int(part) for part in (fake.world.version.split('.') + ['0', '0'])[:3])


def manager_error(code, message):
    return dbus_error(f'{nm.ERR_MANAGER}.{code}', message)


def _path_or_none(path):
    path = str(path)
    return None if path in ('', '/') else path


class ActiveConnection(NMObject):
    SIGNALS = {nm.IFACE_ACTIVE: {'StateChanged': 'uu'}}

    def __init__(self, fake, connection, applied, device, specific_object, user_requested, requester=None):
        self.settings_connection = connection
        # The D-Bus client that asked for it: its agent is asked for secrets first.
        self.requester = requester
        self.applied = applied
        self.device = device
        self.specific_object = specific_object
        self.user_requested = user_requested
        self.state = nm.AC_UNKNOWN
        self.client_watch = None
        flags = 0 if user_requested else nm.ACTIVATION_LIFETIME_BOUND_TO_PROFILE_VISIBILITY
        super().__init__(fake, f'/org/freedesktop/NetworkManager/ActiveConnection/{fake.next_id("ac")}', {
            nm.IFACE_ACTIVE: {
                'Connection': connection.path, 'SpecificObject': specific_object or '/', 'Id': connection.id,
                'Uuid': connection.uuid, 'Type': connection.type, 'Devices': [device.path],
                # Just created, it shows "activating" (nm-active-connection.c get_property).
                'State': nm.AC_ACTIVATING, 'StateFlags': flags}})

    def bind_to_client(self, owner):
        """bind-activation=dbus-client: when the client leaves the bus the activation goes, as a
        removed profile's does (nm-policy.c active_connection_keep_alive_changed)."""
        def owner_changed(new_owner):
            if new_owner or self.state > nm.AC_ACTIVATED:
                return
            with self.fake.operation():
                if self.device.act is self:
                    self.device.deactivate(nm.REASON_CONNECTION_REMOVED)
                else:
                    self.fail(nm.AC_REASON_CONNECTION_REMOVED)
        self.client_watch = self.fake.bus.watch_name_owner(owner, owner_changed)

    def set_specific_object(self, path):
        self.specific_object = path
        self.update(nm.IFACE_ACTIVE, SpecificObject=path or '/')

    def add_state_flags(self, flags):
        self.update(nm.IFACE_ACTIVE, StateFlags=self.get(nm.IFACE_ACTIVE, 'StateFlags') | flags)

    def clear_secrets(self):
        self.applied = prof.without_secrets(self.applied)

    def take_secrets(self, setting, secrets, agent_owner, flags):
        """The applied profile gets what the request returned (get_secrets_done_cb)."""
        if agent_owner is None:
            prof.merge_secrets(self.applied, {setting: secrets.get(setting, {})})
            return
        forbidden = nm.SECRET_NOT_SAVED | nm.SECRET_NOT_REQUIRED if flags == nm.GET_SECRETS_NONE else 0
        accepted = {k: v for k, v in secrets.get(setting, {}).items()
                    if k in prof.SECRETS.get(setting, {}) and not prof.secret_flags(self.applied, setting, k) & forbidden}
        prof.merge_secrets(self.applied, {setting: accepted})

    def follow_device(self, device_state):
        """nm-act-request.c device_state_changed."""
        if nm.DEV_PREPARE <= device_state <= nm.DEV_SECONDARIES:
            self.set_state(nm.AC_ACTIVATING, nm.AC_REASON_UNKNOWN)
        elif device_state == nm.DEV_ACTIVATED:
            self.set_state(nm.AC_ACTIVATED, nm.AC_REASON_UNKNOWN)
        elif device_state == nm.DEV_DEACTIVATING:
            self.set_state(nm.AC_DEACTIVATING, nm.AC_REASON_UNKNOWN)
        elif device_state in (nm.DEV_FAILED, nm.DEV_DISCONNECTED, nm.DEV_UNMANAGED, nm.DEV_UNAVAILABLE):
            self.set_state(nm.AC_DEACTIVATED, nm.AC_REASON_DEVICE_DISCONNECTED)

    def fail(self, reason):
        """nm-active-connection.c nm_active_connection_set_state_fail, for one that never ran."""
        if nm.AC_ACTIVATING <= self.state < nm.AC_DEACTIVATING:
            self.set_state(nm.AC_DEACTIVATING, reason)
        self.set_state(nm.AC_DEACTIVATED, reason)

    def set_state(self, state, reason):
        """nm-active-connection.c nm_active_connection_set_state: the signal, then the property."""
        old = self.state
        if old == state or old == nm.AC_DEACTIVATED:
            return
        self.state = state
        self.emit(nm.IFACE_ACTIVE, 'StateChanged', 'uu', dbus.UInt32(state), dbus.UInt32(reason))
        self.update(nm.IFACE_ACTIVE, State=state)
        if nm.AC_ACTIVATED in (state, old):
            self.settings_connection.record_timestamp(self.fake.wall_clock())
            ip4 = self.device.ip4config.path if state in (nm.AC_ACTIVATED, nm.AC_DEACTIVATING) else '/'
            self.update(nm.IFACE_ACTIVE, Ip4Config=ip4)
        if state == nm.AC_DEACTIVATED:
            if self.client_watch is not None:
                self.client_watch.cancel()
            self.update(nm.IFACE_ACTIVE, Devices=[], Default=False, Ip4Config='/')
            self.fake.manager.active_connection_ended(self)
        self.fake.manager.update_state()


class Manager(NMObject):
    SIGNALS = {nm.IFACE_MANAGER: {'StateChanged': 'u', 'DeviceAdded': 'o', 'DeviceRemoved': 'o',
                                  'CheckPermissions': ''}}

    def __init__(self, fake):
        self.active = []
        self.permissions = {p: 'yes' for p in PERMISSIONS}
        # Polkit slow to answer: the checks that wait for it (only Device.Disconnect's here).
        self.polkit_held = False
        self.held_checks = []
        values = {'NetworkingEnabled': True, 'WirelessEnabled': self._radio_value(fake),
                  'WirelessHardwareEnabled': fake.world.hardware_radio, 'Version': fake.world.version,
                  'State': nm.STATE_DISCONNECTED, 'Connectivity': nm.CONNECTIVITY_NONE,
                  'ConnectivityCheckEnabled': True}
        major, minor, micro = version_of(fake)
        if (major, minor) >= (1, 42):
            values['VersionInfo'] = [(major << 16) | (minor << 8) | micro, 1]
        super().__init__(fake, nm.MANAGER_PATH, {nm.IFACE_MANAGER: values})

    @staticmethod
    def _radio_value(fake):
        return fake.state.wireless_enabled() and fake.world.hardware_radio

    def wifi_radio_on(self):
        return self._radio_value(self.fake)

    def radio_changed(self):
        """nm-manager.c _rfkill_update: WirelessEnabled reads the user's choice and the switch."""
        self.update(nm.IFACE_MANAGER, WirelessEnabled=self.wifi_radio_on(),
                    WirelessHardwareEnabled=self.fake.world.hardware_radio)
        for device in self.fake.devices:
            if isinstance(device, WifiDevice):
                device.managed_changed()

    def devices_changed(self):
        paths = [d.path for d in self.fake.devices]
        radio = 1 if any(isinstance(d, WifiDevice) for d in self.fake.devices) else 0
        self.update(nm.IFACE_MANAGER, Devices=paths, AllDevices=paths, RadioFlags=radio)

    def device_by_path(self, path):
        return next((d for d in self.fake.devices if d.path == path), None)

    # State (nm-manager.c nm_manager_update_state, find_best_device_state) and connectivity
    # with no check configured (nm-device.c concheck_update_state: a default route means full)

    def update_state(self):
        primary = next((a for a in self.active if a.state == nm.AC_ACTIVATED
                        and a.device.ip4config.get(nm.IFACE_IP4CONFIG, 'Gateway')
                        and not a.applied.get('ipv4', {}).get('never-default')), None)
        for ac in self.active:
            ac.update(nm.IFACE_ACTIVE, Default=ac is primary)
        connectivity = nm.CONNECTIVITY_FULL if primary else (
            nm.CONNECTIVITY_LIMITED if any(a.state == nm.AC_ACTIVATED for a in self.active) else nm.CONNECTIVITY_NONE)
        state = nm.STATE_DISCONNECTED
        for ac in self.active:
            if ac.state == nm.AC_ACTIVATED:
                state = nm.STATE_CONNECTED_GLOBAL if ac is primary else max(state, nm.STATE_CONNECTED_LOCAL)
            elif ac.state == nm.AC_ACTIVATING and state < nm.STATE_CONNECTED_LOCAL:
                state = nm.STATE_CONNECTING
            elif ac.state == nm.AC_DEACTIVATING and state < nm.STATE_DISCONNECTING:
                state = nm.STATE_DISCONNECTING
        activating = next((a for a in self.active if a.state == nm.AC_ACTIVATING), None)
        self.update(nm.IFACE_MANAGER, Connectivity=connectivity, PrimaryConnection=primary.path if primary else '/',
                    PrimaryConnectionType=primary.settings_connection.type if primary else '',
                    ActivatingConnection=activating.path if activating else '/')
        if state != self.get(nm.IFACE_MANAGER, 'State'):
            self.update(nm.IFACE_MANAGER, State=state)
            self.emit(nm.IFACE_MANAGER, 'StateChanged', 'u', dbus.UInt32(state))

    # Permissions (polkit's answer for the caller, here the same for every caller)

    def require(self, action, message=None, domain=nm.ERR_MANAGER):
        """Polkit's answer for `action`; the default message is a device request's
        (nm-manager.c device_auth_done_cb)."""
        if self.permissions.get(action) != 'yes':
            raise dbus_error(f'{domain}.PermissionDenied', message or f'{action} request failed: not authorized')

    def set_permission(self, action, result):
        self.permissions[action] = result
        self.emit(nm.IFACE_MANAGER, 'CheckPermissions', '')

    def authorize(self, action, proceed, refuse):
        """Polkit's answer for `action` as NetworkManager waits for it (nm-auth-manager.c,
        asynchronous): `proceed()` or `refuse(error)` once polkit answers, which is late
        while polkit is held."""
        def answer():
            try:
                self.require(action)
            except dbus.exceptions.DBusException as denied:
                refuse(denied)
                return
            proceed()
        if self.polkit_held:
            self.held_checks.append(answer)
        else:
            answer()

    def hold_polkit(self, held):
        self.polkit_held = held
        if not held:
            checks, self.held_checks = self.held_checks, []
            for answer in checks:
                answer()

    # Activation (nm-manager.c impl_manager_activate_connection, _internal_activate_device)

    def activate(self, connection, device, specific_object, user_requested, requester=None):
        """Starts `connection` on `device`, or raises NetworkManager's error."""
        applied = copy.deepcopy(connection.profile)
        if device is None:
            device = self.best_device(connection)
        why = device.connection_available(applied, user_request=True)
        if why:
            raise manager_error('UnknownConnection', f"Connection '{connection.id}' is not available on device "
                                                     f"{device.get(nm.IFACE_DEVICE, 'Interface')} because {why}")
        for other in list(self.active):
            if other.settings_connection is connection and other.state < nm.AC_DEACTIVATING and other.device is not device:
                other.device.deactivate(nm.REASON_NEW_ACTIVATION)
        ac = ActiveConnection(self.fake, connection, applied, device, specific_object, user_requested, requester)
        self.active.append(ac)
        self.update(nm.IFACE_MANAGER, ActiveConnections=[a.path for a in self.active])
        if user_requested:
            connection.blocked.discard('user-request')
        device.queue_activation(ac)
        self.update_state()
        return ac

    def best_device(self, connection):
        """nm-manager.c nm_manager_get_best_device_for_connection, for the first device's reason."""
        problems = []
        for device in self.fake.devices:
            why = device.connection_available(connection.profile, user_request=True)
            if why is None:
                return device
            problems.append((device, why))
        detail = (f"device {problems[0][0].get(nm.IFACE_DEVICE, 'Interface')} not available because {problems[0][1]}"
                  if problems else 'no suitable device found')
        raise manager_error('UnknownDevice', f'No suitable device found for this connection ({detail}).')

    def active_connection_ended(self, ac):
        if ac in self.active:
            self.active.remove(ac)
            self.update(nm.IFACE_MANAGER, ActiveConnections=[a.path for a in self.active])
            self.fake.defer(ac.unexport)
            connection = ac.settings_connection
            if connection.volatile and connection in self.fake.settings.connections and \
                    not any(a.settings_connection is connection for a in self.active):
                self.fake.defer(lambda: connection in self.fake.settings.connections and
                                self.fake.settings.remove(connection))

    def deactivate_for_removal(self, connection):
        for ac in list(self.active):
            if ac.settings_connection is connection:
                if ac.device.act is ac:
                    ac.device.deactivate(nm.REASON_CONNECTION_REMOVED)
                else:
                    ac.fail(nm.AC_REASON_CONNECTION_REMOVED)

    # D-Bus

    def set_property(self, iface, name, value):
        if name == 'WirelessEnabled':
            self.require(ENABLE_DISABLE_WIFI, 'Not authorized to perform this operation')
            with self.fake.operation():
                self.fake.state.set_wireless_enabled(value)
                self.radio_changed()
        elif name == 'ConnectivityCheckEnabled':
            self.update(iface, **{name: value})
        else:
            raise dbus_error('org.freedesktop.DBus.Error.NotSupported', f'The test NetworkManager keeps {name} as it is')

    @dbus.service.method(nm.IFACE_MANAGER, in_signature='', out_signature='ao')
    def GetDevices(self):
        return dbus.Array([d.path for d in self.fake.devices], signature='o')

    @dbus.service.method(nm.IFACE_MANAGER, in_signature='', out_signature='ao')
    def GetAllDevices(self):
        return dbus.Array([d.path for d in self.fake.devices], signature='o')

    @dbus.service.method(nm.IFACE_MANAGER, in_signature='s', out_signature='o')
    def GetDeviceByIpIface(self, iface):
        device = next((d for d in self.fake.devices if d.get(nm.IFACE_DEVICE, 'IpInterface') == iface), None)
        if device is None:
            raise manager_error('UnknownDevice', 'No device found for the requested iface.')
        return dbus.ObjectPath(device.path)

    @dbus.service.method(nm.IFACE_MANAGER, in_signature='', out_signature='a{ss}')
    def GetPermissions(self):
        return dbus.Dictionary(self.permissions, signature='ss')

    @dbus.service.method(nm.IFACE_MANAGER, in_signature='', out_signature='u')
    def state(self):
        return dbus.UInt32(self.get(nm.IFACE_MANAGER, 'State'))

    @dbus.service.method(nm.IFACE_MANAGER, in_signature='ooo', out_signature='o', sender_keyword='sender')
    def ActivateConnection(self, connection_path, device_path, specific_object, sender=None):
        connection_path = _path_or_none(connection_path)
        device_path = _path_or_none(device_path)
        device = None
        if connection_path is None:
            if device_path is None:
                raise manager_error('UnknownDevice', 'Only devices may be activated without a specifying a connection')
            device = self.device_by_path(device_path)
            if device is None:
                raise manager_error('UnknownDevice', f"Can not activate an unknown device '{device_path}'")
            connection = self.fake.policy.best_connection(device, user_request=True)
            if connection is None:
                raise manager_error('UnknownConnection', f"The device '{device.get(nm.IFACE_DEVICE, 'Interface')}' "
                                                         'has no connections available for activation.')
        else:
            connection = self.fake.settings.by_path(connection_path)
            if connection is None:
                raise manager_error('UnknownConnection', 'Connection could not be found.')
        if device_path is not None and device is None:
            device = self.device_by_path(device_path)
            if device is None:
                raise manager_error('UnknownDevice', 'Device not found')
        self._check_share_permission(connection.profile)
        self.require(NETWORK_CONTROL, 'Not authorized to control networking.')
        with self.fake.operation():
            return dbus.ObjectPath(self.activate(connection, device, _path_or_none(specific_object), True, sender).path)

    def _check_share_permission(self, profile):
        if profile.get('802-11-wireless', {}).get('mode') in ('ap', 'adhoc'):
            secured = '802-11-wireless-security' in profile
            action = 'org.freedesktop.NetworkManager.wifi.share.' + ('protected' if secured else 'open')
            self.require(action, 'Not authorized to share connections via wifi.')

    @dbus.service.method(nm.IFACE_MANAGER, in_signature='a{sa{sv}}oo', out_signature='oo')
    def AddAndActivateConnection(self, settings, device_path, specific_object):
        connection, ac = self._add_and_activate(settings, device_path, specific_object, {})
        return dbus.ObjectPath(connection.path), dbus.ObjectPath(ac.path)

    @dbus.service.method(nm.IFACE_MANAGER, in_signature='a{sa{sv}}ooa{sv}', out_signature='ooa{sv}',
                         sender_keyword='sender')
    def AddAndActivateConnection2(self, settings, device_path, specific_object, options, sender=None):
        if version_of(self.fake) < (1, 16, 0):
            # Added in 1.16 (NEWS: binding a connection's lifetime to its D-Bus client).
            raise dbus_error('org.freedesktop.DBus.Error.UnknownMethod',
                             "No such method 'AddAndActivateConnection2'")
        connection, ac = self._add_and_activate(settings, device_path, specific_object, options, sender)
        return dbus.ObjectPath(connection.path), dbus.ObjectPath(ac.path), dbus.Dictionary({}, signature='sv')

    def _add_and_activate(self, settings, device_path, specific_object, options, sender=None):
        """nm-manager.c impl_manager_add_and_activate_connection."""
        persist = 'disk'
        bound = False
        for name, value in options.items():
            value = from_dbus(value)
            if name == 'persist' and isinstance(value, str):
                if value not in ('volatile', 'memory', 'disk'):
                    raise manager_error('InvalidArguments',
                                        'Option "persist" must be one of "volatile", "memory" or "disk"')
                persist = value
            elif name == 'bind-activation' and isinstance(value, str):
                if value not in ('dbus-client', 'none'):
                    raise manager_error('InvalidArguments',
                                        'Option "bind-activation" must be one of "dbus-client" or "none"')
                bound = value == 'dbus-client'
            else:
                raise manager_error('InvalidArguments', 'Unknown extra option passed')
        partial = prof.parse(settings)
        device_path = _path_or_none(device_path)
        if device_path is None:
            device = next((d for d in self.fake.devices if isinstance(d, WifiDevice)), None)
            if device is None:
                raise manager_error('UnknownDevice', 'No suitable device found for this connection '
                                                     '(no suitable device found).')
        else:
            device = self.device_by_path(device_path)
            if device is None:
                raise manager_error('UnknownDevice', 'Device not found')
        profile = complete_wifi_connection(self.fake, device, partial, _path_or_none(specific_object))
        try:
            prof.verify(profile)
        except dbus.exceptions.DBusException as error:
            raise dbus_error(f'{nm.ERR_SETTINGS}.InvalidConnection',
                             f'The connection was invalid: {error.get_dbus_message()}') from None
        self._check_share_permission(profile)
        self.require(NETWORK_CONTROL, 'Not authorized to control networking.')
        with self.fake.operation():
            connection = self.fake.settings.add(profile, unsaved=persist != 'disk', volatile=persist == 'volatile')
            try:
                ac = self.activate(connection, device, _path_or_none(specific_object), True, sender)
            except dbus.exceptions.DBusException:
                self.fake.settings.remove(connection)
                raise
            if bound:
                ac.bind_to_client(sender)
            return connection, ac

    @dbus.service.method(nm.IFACE_MANAGER, in_signature='o', out_signature='')
    def DeactivateConnection(self, active_path):
        ac = next((a for a in self.active if a.path == str(active_path)), None)
        if ac is None:
            raise manager_error('ConnectionNotActive', 'The connection was not active.')
        self.require(NETWORK_CONTROL, 'Not authorized to deactivate connections')
        with self.fake.operation():
            if ac.device.act is ac:
                ac.device.deactivate(nm.REASON_USER_REQUESTED)
            else:
                ac.fail(nm.AC_REASON_UNKNOWN)


def complete_wifi_connection(fake, device, partial, specific_object):
    """nm-device-wifi.c complete_connection with nm-wifi-utils.c
    nm_wifi_utils_complete_connection and NetworkManagerUtils.c nm_utils_complete_generic:
    the profile AddAndActivateConnection stores. Secrets are not verified on this path."""
    if not isinstance(device, WifiDevice):
        raise dbus_error(f'{nm.ERR_DEVICE}.IncompatibleConnection', 'The device cannot take a Wi-Fi profile')
    profile = copy.deepcopy(partial)
    wifi = profile.get('802-11-wireless')
    mode = (wifi or {}).get('mode')
    ap = None
    hidden = False
    if specific_object is None or mode == 'ap':
        if specific_object is None and (not wifi or not wifi.get('ssid')):
            raise dbus_error(f'{nm.ERR_DEVICE}.InvalidConnection',
                             "A 'wireless' setting with a valid SSID is required if no AP path was given."
                             if wifi else "A 'wireless' setting is required if no AP path was given.")
        if mode != 'ap':
            ap = device.best_ap_for(profile)
            hidden = ap is None
        if ap is None:
            prof._verify_wireless(wifi)  # pylint: disable=protected-access
    else:
        ap = next((a for a in device.aps if a.path == specific_object), None)
        if ap is None:
            raise dbus_error(f'{nm.ERR_DEVICE}.SpecificObjectNotFound',
                             f'The access point {specific_object} was not in the scan list.')
    wifi = profile.setdefault('802-11-wireless', {})
    ssid = ap.ssid if ap is not None and ap.ssid else wifi.get('ssid')
    if not ssid:
        raise dbus_error(f'{nm.ERR_DEVICE}.InvalidConnection',
                         "A 'wireless' setting with a valid SSID is required for hidden access points.")
    if ap is not None:
        _complete_from_ap(profile, ap, lock_bssid=ssid in MANUFACTURER_DEFAULT_SSIDS)
    con = profile.setdefault('connection', {})
    con['type'] = '802-11-wireless'
    if 'id' not in con:
        name = ssid.decode('utf-8', errors='replace')
        taken = {c.id for c in fake.settings.connections}
        con['id'] = name if name not in taken else next(f'{name} {i}' for i in range(1, 10000)
                                                         if f'{name} {i}' not in taken)
    if 'interface-name' not in con and 'mac-address' not in wifi:
        con['interface-name'] = device.get(nm.IFACE_DEVICE, 'Interface')
    if hidden:
        wifi['hidden'] = True
    return prof.normalize(profile)


def _complete_from_ap(profile, ap, lock_bssid):
    """nm-wifi-utils.c nm_wifi_utils_complete_connection, for the kinds of this world."""
    wifi = profile['802-11-wireless']
    if 'ssid' not in wifi:
        wifi['ssid'] = ap.ssid
    elif wifi['ssid'] != ap.ssid:
        raise prof.invalid('802-11-wireless.ssid', 'connection does not match access point')
    if lock_bssid and 'bssid' not in wifi:
        wifi['bssid'] = ap.bssid
    wifi.setdefault('mode', 'infrastructure')
    flags, wpa, rsn = ap.flags()
    wsec = profile.get('802-11-wireless-security')
    if not flags & nm.AP_FLAGS_PRIVACY and not wpa and not rsn:
        if wsec is not None or '802-1x' in profile:
            where = '802-11-wireless-security' if wsec is not None else '802-1x'
            raise prof.ProfileError('InvalidSetting', where, 'Access point is unencrypted but setting specifies security')
        return
    wsec = profile.setdefault('802-11-wireless-security', {})
    key_mgmt = wsec.get('key-mgmt')
    if not wpa and not rsn:
        if key_mgmt and key_mgmt.startswith('wpa'):
            raise prof.invalid('802-11-wireless-security.key-mgmt',
                               "a connection using 'WEP' authentication cannot use WPA key management")
        if wsec.get('psk'):
            raise prof.invalid('802-11-wireless-security.psk',
                               "a connection using 'WEP' authentication cannot specify a WPA password")
        wsec['key-mgmt'] = 'ieee8021x' if key_mgmt == 'ieee8021x' or '802-1x' in profile else 'none'
        return
    if key_mgmt == 'ieee8021x':
        raise prof.invalid('802-11-wireless-security.key-mgmt',
                           'WPA authentication is incompatible with non-EAP (original) LEAP or Dynamic WEP')
    if wsec.get('auth-alg', 'open') != 'open':
        raise prof.invalid('802-11-wireless-security.auth-alg',
                           'WPA authentication is incompatible with Shared Key authentication')
    if any(f'wep-key{i}' in wsec for i in range(4)) or wsec.get('wep-tx-keyidx') or wsec.get('wep-key-type'):
        raise prof.ProfileError('InvalidSetting', '802-11-wireless-security', 'WPA is incompatible with static WEP keys')
    if key_mgmt == 'wpa-psk' and not (wpa | rsn) & nm.SEC_KEY_MGMT_PSK:
        raise prof.invalid('802-11-wireless-security.key-mgmt', 'Access point does not support PSK but setting requires it')
    if key_mgmt == 'wpa-eap' and '802-1x' not in profile:
        raise prof.ProfileError('MissingSetting', '802-1x', 'WPA-EAP authentication requires an 802.1x setting')
    if (key_mgmt == 'wpa-eap' or '802-1x' in profile) and not (wpa | rsn) & nm.SEC_KEY_MGMT_802_1X:
        raise prof.ProfileError('InvalidSetting', '802-1x', 'Access point does not support 802.1x but setting requires it')
    if '802-1x' in profile:
        wsec.update({'key-mgmt': 'wpa-eap', 'auth-alg': 'open'})
    elif rsn & nm.SEC_KEY_MGMT_SAE and (wpa | rsn) & nm.SEC_KEY_MGMT_PSK:
        wsec.update({'key-mgmt': 'sae' if key_mgmt == 'sae' else 'wpa-psk', 'auth-alg': 'open'})
    elif key_mgmt == 'sae' or rsn & nm.SEC_KEY_MGMT_SAE:
        wsec['key-mgmt'] = 'sae'
    elif key_mgmt == 'owe' or rsn & nm.SEC_KEY_MGMT_OWE:
        wsec['key-mgmt'] = 'owe'
    elif key_mgmt == 'wpa-psk' or (wpa | rsn) & nm.SEC_KEY_MGMT_PSK:
        wsec.update({'key-mgmt': 'wpa-psk', 'auth-alg': 'open'})
    else:
        raise prof.ProfileError('Failed', '802-11-wireless-security', 'Failed to determine AP security information')
