"""Device: the state machine every NetworkManager device shares (nm-device.c), with
its activation stages, IP configuration and the active connection it carries."""

import ipaddress

import dbus
import dbus.service

from . import nmconst as nm
from .nmobject import NMObject, dbus_error

DHCP_TIMEOUT_S = 45      # nm-dhcp-client.h NM_DHCP_TIMEOUT_DEFAULT
RA_TIMEOUT_S = 30        # nm-ndisc.c: max(router_solicitations * interval + 1, 30)


def device_error(code, message):
    return dbus_error(f'{nm.ERR_DEVICE}.{code}', message)


def _u32(address):
    """An IPv4 address as NetworkManager's legacy uint32 properties hold it: network order in memory."""
    return int.from_bytes(ipaddress.IPv4Address(address).packed, 'little')


def _variants(entry):
    return {k: dbus.UInt32(v, variant_level=1) if isinstance(v, int) else dbus.String(v, variant_level=1)
            for k, v in entry.items()}


class IP4Config(NMObject):
    def __init__(self, fake, path):
        super().__init__(fake, path, {nm.IFACE_IP4CONFIG: {}})

    def set(self, address=None, prefix=None, gateway=None, nameservers=()):
        """One address (or none), its gateway and DNS servers, in every form NetworkManager shows."""
        if address is None:
            self.update(nm.IFACE_IP4CONFIG, Addresses=[], AddressData=[], Gateway='', Routes=[], RouteData=[],
                        Nameservers=[], NameserverData=[])
            return
        network = str(ipaddress.IPv4Network(f'{address}/{prefix}', strict=False).network_address)
        routes = [{'dest': network, 'prefix': prefix, 'metric': 600}]
        if gateway:
            routes.append({'dest': '0.0.0.0', 'prefix': 0, 'next-hop': gateway, 'metric': 600})
        self.update(nm.IFACE_IP4CONFIG,
                    Addresses=[[_u32(address), prefix, _u32(gateway) if gateway else 0]],
                    AddressData=[_variants({'address': address, 'prefix': prefix})],
                    Gateway=gateway or '',
                    Routes=[[_u32(network), prefix, 0, 600]],
                    RouteData=[_variants(r) for r in routes],
                    Nameservers=[_u32(n) for n in nameservers],
                    NameserverData=[_variants({'address': n}) for n in nameservers])


class Device(NMObject):
    """What Wi-Fi and Ethernet devices share. Subclasses provide the stages that differ."""

    SIGNALS = {nm.IFACE_DEVICE: {'StateChanged': 'uuu'}}

    def __init__(self, fake, path, index, values):
        self.index = index
        self.state = nm.DEV_UNMANAGED
        self.act = None            # the ActiveConnection the device carries
        self.queued = None         # one waiting for the current one to go
        self.auth_retries = None
        self.ip = {}               # per family: 'pending', 'ready', 'disabled' or 'failed'
        self.timers = []
        # Autoconnect blocked on the device: by Disconnect until it next activates, or by the
        # Autoconnect property (nm-device.c NM_DEVICE_AUTOCONNECT_BLOCKED_*).
        self.manual_disconnect = False
        self.user_blocked = False
        self.ip4config = IP4Config(fake, f'/org/freedesktop/NetworkManager/IP4Config/{fake.next_id("ip4")}')
        values[nm.IFACE_DEVICE].update(Ip4Config=self.ip4config.path, State=nm.DEV_UNMANAGED,
                                       StateReason=(nm.DEV_UNMANAGED, nm.REASON_NONE), Real=True, Mtu=1500)
        super().__init__(fake, path, values)

    # What subclasses answer

    def available(self):
        """Whether the device could be used now (radio, supplicant, carrier)."""
        raise NotImplementedError

    def compatible(self, profile):
        """None, or why `profile` can never run on this device (check_connection_compatible)."""
        raise NotImplementedError

    def profile_available(self, profile, user_request, specific_object):
        """None, or why a compatible `profile` cannot run here now (check_connection_available)."""
        raise NotImplementedError

    def connection_available(self, profile, user_request, specific_object=None):
        """None, or why `profile` cannot be activated here now
        (nm-device.c _nm_device_check_connection_available)."""
        if self.state < nm.DEV_UNAVAILABLE:
            return 'device is strictly unmanaged'
        if self.state < nm.DEV_DISCONNECTED and not self.available():
            return 'device is not available' if user_request else 'device is not available for internal request'
        why = self.compatible(profile)
        if why:
            return f'profile is not compatible with device ({why})'
        return self.profile_available(profile, user_request, specific_object)

    # The state machine (nm-device.c _set_state_full)

    def set_state(self, new, reason):
        old = self.state
        if new == old:
            return
        ac = self.act
        self.state = new
        if new <= nm.DEV_DISCONNECTED or new >= nm.DEV_ACTIVATED:
            self.auth_retries = None
        self.state_entered(new, old, reason)
        if new <= nm.DEV_DISCONNECTED and ac is not None:
            # The device lets go of its request before it tells (nm-act-request.c device_state_changed).
            self.act = None
            self.update(nm.IFACE_DEVICE, ActiveConnection='/')
        # Each its own PropertiesChanged, the state first (one notify each, nothing frozen).
        self.update(nm.IFACE_DEVICE, State=new)
        self.update(nm.IFACE_DEVICE, StateReason=(new, reason))
        self.emit(nm.IFACE_DEVICE, 'StateChanged', 'uuu', dbus.UInt32(new), dbus.UInt32(old), dbus.UInt32(reason))
        if ac is not None:
            ac.follow_device(new)
        if self.queued is not None and new <= nm.DEV_UNAVAILABLE:
            self.queued.fail(nm.AC_REASON_DEVICE_DISCONNECTED)
            self.queued = None
        self.fake.policy.device_state_changed(self, new, old, reason)
        self.state_left_behind(new, old)
        self.fake.manager.update_state()

    def state_entered(self, new, old, reason):
        """Work done before the change is announced."""
        if new in (nm.DEV_DISCONNECTED, nm.DEV_UNAVAILABLE, nm.DEV_UNMANAGED) and old > nm.DEV_DISCONNECTED:
            self.cleanup()
        if new == nm.DEV_NEED_AUTH and old > nm.DEV_NEED_AUTH:
            self.cleanup_ip()
        if nm.DEV_PREPARE <= new <= nm.DEV_ACTIVATED:
            self.autoconnect_blocked_internally(False)

    def state_left_behind(self, new, old):
        """Work done after the change is announced (nm-device.c, after the signal)."""
        if new == nm.DEV_FAILED:
            if self.act is not None and not self.act.settings_connection.timestamp:
                self.act.settings_connection.record_timestamp(0)
            self.fake.defer(lambda: self.state == nm.DEV_FAILED and self.set_state(nm.DEV_DISCONNECTED,
                                                                                   nm.REASON_NONE))
        elif new == nm.DEV_DEACTIVATING:
            self.fake.defer(lambda r=self.state_reason(): self.state == nm.DEV_DEACTIVATING and
                            self.set_state(nm.DEV_DISCONNECTED, r))
        elif new == nm.DEV_DISCONNECTED and self.queued is not None:
            queued, self.queued = self.queued, None
            self.activate_now(queued)

    def state_reason(self):
        return self.get(nm.IFACE_DEVICE, 'StateReason')[1]

    def cleanup(self):
        for timer in self.timers:
            timer.cancel()
        self.timers = []
        self.cleanup_ip()

    def cleanup_ip(self):
        self.ip = {}
        self.ip4config.set()

    def after(self, ms, callback):
        """Runs `callback` once `ms` of virtual time have passed (at once for 0); cancelled
        when the device cleans up."""
        if ms == 0:
            self.fake.defer(callback)
            return None
        timer = self.fake.clock.schedule(ms, callback)
        self.timers.append(timer)
        return timer

    def is_activating(self):
        return nm.DEV_PREPARE <= self.state < nm.DEV_ACTIVATED

    def fail(self, reason):
        if self.is_activating() or self.state == nm.DEV_ACTIVATED:
            self.set_state(nm.DEV_FAILED, reason)

    def managed_changed(self):
        """The device became managed or unmanaged, or its availability changed."""
        managed = self.managed()
        if not managed:
            if self.state != nm.DEV_UNMANAGED:
                self.set_state(nm.DEV_UNMANAGED, nm.REASON_NOW_UNMANAGED)
            return
        if self.state == nm.DEV_UNMANAGED:
            self.set_state(nm.DEV_UNAVAILABLE, nm.REASON_NOW_MANAGED)
        if self.available():
            if self.state == nm.DEV_UNAVAILABLE:
                self.set_state(nm.DEV_DISCONNECTED, self.available_reason())
        elif self.state > nm.DEV_UNAVAILABLE:
            self.set_state(nm.DEV_UNAVAILABLE, self.unavailable_reason())

    def managed(self):
        return self.get(nm.IFACE_DEVICE, 'Managed')

    def available_reason(self):
        return nm.REASON_NONE

    def unavailable_reason(self):
        return nm.REASON_NONE

    # Autoconnect blocking on the device (nm-device.c autoconnect_blocked_*)

    def autoconnect_blocked_internally(self, blocked):
        self.manual_disconnect = blocked
        self.update(nm.IFACE_DEVICE, Autoconnect=not (blocked or self.user_blocked))

    def autoconnect_allowed(self):
        return self.state == nm.DEV_DISCONNECTED and self.act is None and not self.manual_disconnect \
            and not self.user_blocked

    # Activation (nm-device.c nm_device_queue_activation, _device_activate and the stages)

    def queue_activation(self, ac):
        if self.act is None:
            self.activate_now(ac)
            return
        if self.queued is not None:
            self.queued.fail(nm.AC_REASON_DEVICE_DISCONNECTED)
        self.queued = ac
        self.deactivate(nm.REASON_NEW_ACTIVATION)

    def activate_now(self, ac):
        self.act = ac
        ac.device = self
        self.update(nm.IFACE_DEVICE, ActiveConnection=ac.path)
        self.fake.defer(lambda: self.act is ac and self.stage1())

    def deactivate(self, reason):
        if self.state > nm.DEV_DISCONNECTED and self.state != nm.DEV_DEACTIVATING:
            self.set_state(nm.DEV_DEACTIVATING, reason)

    def stage1(self):
        self.set_state(nm.DEV_PREPARE, nm.REASON_NONE)
        self.prepare()
        self.fake.defer(lambda ac=self.act: self.act is ac and self.stage2())

    def prepare(self):
        """Stage 1: what the device readies before it configures the link."""

    def stage2(self):
        self.set_state(nm.DEV_CONFIG, nm.REASON_NONE)
        self.configure()

    def configure(self):
        """Stage 2; calls stage3 when the link is up."""
        raise NotImplementedError

    def stage3(self):
        """IP configuration, both families as the profile asks (nm-device.c _dev_ip_state_check)."""
        self.set_state(nm.DEV_IP_CONFIG, nm.REASON_NONE)
        self.act.add_state_flags(nm.ACTIVATION_LAYER2_READY)
        applied = self.act.applied
        ipv4 = applied.get('ipv4', {})
        method4 = ipv4.get('method', 'auto')
        if method4 == 'auto':
            self.ip['ipv4'] = 'pending'
            self.start_dhcp()
            timeout = ipv4.get('dhcp-timeout', 0) or DHCP_TIMEOUT_S
            self.after(timeout * 1000, lambda: self.ip_result('ipv4', 'failed'))
        elif method4 == 'disabled':
            self.ip['ipv4'] = 'disabled'
        else:
            self.ip['ipv4'] = 'ready'
            self.configure_static(method4, ipv4)
        method6 = applied.get('ipv6', {}).get('method', 'auto')
        if method6 in ('ignore', 'disabled'):
            self.ip['ipv6'] = 'disabled'
        elif method6 in ('auto', 'dhcp'):
            # No router anywhere in this world sends IPv6 router advertisements.
            self.ip['ipv6'] = 'pending'
            self.after(RA_TIMEOUT_S * 1000, lambda: self.ip_result('ipv6', 'failed'))
        else:
            self.ip['ipv6'] = 'ready'
        self.check_ip()

    def start_dhcp(self):
        raise NotImplementedError

    def configure_static(self, method, ipv4):
        addresses = ipv4.get('address-data', [])
        if method == 'link-local':
            self.ip4config.set('169.254.7.1', 16)
        elif addresses:
            self.ip4config.set(addresses[0]['address'], addresses[0]['prefix'], ipv4.get('gateway'))

    def ip_result(self, family, result):
        if self.state != nm.DEV_IP_CONFIG or self.ip.get(family) != 'pending':
            return
        self.ip[family] = result
        if family == 'ipv4' and result == 'ready':
            self.act.add_state_flags(nm.ACTIVATION_IP4_READY)
        self.check_ip()

    def check_ip(self):
        """nm-device.c _dev_ip_state_check: a disabled or ignored family counts as ready, so
        both of them disabled activate the device (an access point with no address); one
        family ready is enough when the other may fail; both failed (or failed and disabled)
        fails the device."""
        applied = self.act.applied
        may_fail = {f: applied.get(f, {}).get('may-fail', True) for f in ('ipv4', 'ipv6')}
        states = self.ip
        if all(states[f] in ('ready', 'disabled') for f in states):
            self.fake.defer(self.ip_ready)
            return
        if any(states[f] == 'failed' and not may_fail[f] for f in states) or \
                all(states[f] in ('failed', 'disabled') for f in states):
            self.fail(nm.REASON_IP_CONFIG_UNAVAILABLE)
            return
        for family, other in (('ipv4', 'ipv6'), ('ipv6', 'ipv4')):
            if states[family] == 'ready' and (states[other] in ('ready', 'disabled') or
                                              (states[other] == 'pending' and may_fail[other])):
                self.fake.defer(self.ip_ready)
                return

    def ip_ready(self):
        if self.state != nm.DEV_IP_CONFIG:
            return
        self.set_state(nm.DEV_IP_CHECK, nm.REASON_NONE)
        self.set_state(nm.DEV_SECONDARIES, nm.REASON_NONE)
        self.set_state(nm.DEV_ACTIVATED, nm.REASON_NONE)

    def recheck_available_connections(self):
        paths = []
        if self.state >= nm.DEV_DISCONNECTED:
            paths = [c.path for c in self.fake.settings.connections
                     if self.connection_available(c.profile, user_request=False) is None]
        self.update(nm.IFACE_DEVICE, AvailableConnections=paths)

    def world_changed(self):
        self.managed_changed()

    def removed(self):
        """The hardware is gone (nm-manager.c remove_device)."""
        if self.state != nm.DEV_UNMANAGED:
            self.set_state(nm.DEV_UNMANAGED, nm.REASON_REMOVED)
        self.cleanup()
        self.ip4config.unexport()

    # D-Bus

    def set_property(self, iface, name, value):
        self.fake.manager.require('org.freedesktop.NetworkManager.network-control',
                                  'Not authorized to perform this operation')
        with self.fake.operation():
            if name == 'Autoconnect':
                # nm-device.c set_property: true clears every block, false blocks by the user.
                self.user_blocked = not value
                if value:
                    self.manual_disconnect = False
                self.update(nm.IFACE_DEVICE, Autoconnect=value)
                self.fake.policy.schedule_check(self)
            elif name == 'Managed':
                self.update(nm.IFACE_DEVICE, Managed=value)
                self.managed_changed()

    @dbus.service.method(nm.IFACE_DEVICE, in_signature='', out_signature='', async_callbacks=('reply', 'error'))
    def Disconnect(self, reply, error):
        """nm-device.c impl_device_disconnect and disconnect_cb: answered once polkit has
        answered; blocks autoconnect on the device until it next activates."""
        if self.act is None:
            raise device_error('NotActive', 'This device is not active')

        def authorized():
            with self.fake.operation():
                if self.state <= nm.DEV_DISCONNECTED:
                    error(device_error('NotActive', 'Device is not active'))
                    return
                self.autoconnect_blocked_internally(True)
                self.set_state(nm.DEV_DEACTIVATING, nm.REASON_USER_REQUESTED)
            reply()
        self.fake.manager.authorize('org.freedesktop.NetworkManager.network-control', authorized, error)

    @dbus.service.method(nm.IFACE_DEVICE, in_signature='', out_signature='')
    def Delete(self):
        raise device_error('NotSoftware', 'This device is not a software device or is not realized')
