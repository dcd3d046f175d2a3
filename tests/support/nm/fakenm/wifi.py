"""A Wi-Fi device and the access points it sees (nm-device-wifi.c, nm-wifi-ap.c), with
the supplicant's part played against the world's access points."""

import math

import dbus
import dbus.service

from . import nmconst as nm
from . import profile as prof
from . import security
from .device import Device, device_error
from .nmobject import NMObject

SUPPLICANT_TIMEOUT_S = 25      # nm-device.c SUPPLICANT_DEFAULT_TIMEOUT
LINK_TIMEOUT_S = 15            # nm-device-wifi.c link_timeout_cb, when not scanning
RECONNECT_SCAN_MS = 5000       # the supplicant scanning for a lost network
PERIODIC_UPDATE_MS = 6000      # nm-device-wifi.c periodic_update_cb
SCAN_INTERVAL_MIN_S, SCAN_INTERVAL_MAX_S = 3, 120
SCAN_RATELIMIT_MS, SCAN_RATELIMIT_ACTIVATED_MS = 1500, 8000
SCAN_RAND_MAC_EXPIRE_MS = 5 * 60 * 1000
EAP_FAILURE_WAIT_MS = 2000     # wpas_glue.c wpa_supplicant_eapol_cb: the access point may drop it first
BSS_EXPIRATION_SCAN_COUNT = 2  # wpa_supplicant drops a BSS missing from this many scans
CAPABILITIES = (nm.WIFI_CAP_CIPHER_WEP40 | nm.WIFI_CAP_CIPHER_WEP104 | nm.WIFI_CAP_CIPHER_TKIP |
                nm.WIFI_CAP_CIPHER_CCMP | nm.WIFI_CAP_WPA | nm.WIFI_CAP_RSN | nm.WIFI_CAP_ADHOC |
                nm.WIFI_CAP_FREQ_VALID)
# The bands the device's radio has (nm-device-wifi.c, from the driver's wiphy bands).
BAND_CAPABILITIES = {'2.4': nm.WIFI_CAP_FREQ_2GHZ, '5': nm.WIFI_CAP_FREQ_5GHZ, '6': nm.WIFI_CAP_FREQ_6GHZ}


class AccessPoint(NMObject):
    """One BSS as NetworkManager shows it. A hidden network's BSS shows an empty SSID; once
    probed by name the supplicant reports it a second time, with the SSID."""

    def __init__(self, fake, world_ap=None, ssid=b'', fake_values=None):
        self.fake = fake
        self.world_ap = world_ap
        self.ssid = ssid
        self.is_fake = fake_values is not None
        self.missed_scans = 0
        values = fake_values or self._values()
        super().__init__(fake, f'/org/freedesktop/NetworkManager/AccessPoint/{fake.next_id("ap")}',
                         {nm.IFACE_AP: values})

    @property
    def bssid(self):
        return self.get(nm.IFACE_AP, 'HwAddress')

    def key(self):
        return (self.bssid, self.ssid)

    def _values(self):
        ap = self.world_ap
        flags, wpa, rsn = ap.flags()
        return {'Flags': flags, 'WpaFlags': wpa, 'RsnFlags': rsn, 'Ssid': self.ssid, 'Frequency': ap.frequency,
                'HwAddress': ap.bssid, 'Mode': nm.MODE_INFRA, 'MaxBitrate': ap.max_bitrate, 'Strength': ap.strength,
                'LastSeen': self.fake.boottime_ms() // 1000}

    def seen(self):
        self.missed_scans = 0
        self.update(nm.IFACE_AP, **self._values())

    def flags(self):
        return (self.get(nm.IFACE_AP, 'Flags'), self.get(nm.IFACE_AP, 'WpaFlags'),
                self.get(nm.IFACE_AP, 'RsnFlags'))

    def compatible(self, profile):
        """nm-wifi-ap.c nm_wifi_ap_check_compatible."""
        wifi = profile.get('802-11-wireless', {})
        if not self.ssid or wifi.get('ssid') != self.ssid:
            return False
        if 'bssid' in wifi and wifi['bssid'] != self.bssid:
            return False
        if wifi.get('mode', 'infrastructure') != 'infrastructure':
            return False
        return security.ap_security_compatible(profile, *self.flags())


def fake_ap_values(profile, address):
    """nm-wifi-ap.c nm_wifi_ap_new_fake_from_connection: what the profile says of the network."""
    wifi = profile['802-11-wireless']
    wsec = profile.get('802-11-wireless-security')
    flags = wpa = rsn = 0
    if wsec is not None:
        flags = nm.AP_FLAGS_PRIVACY
        key_mgmt = {'wpa-psk': nm.SEC_KEY_MGMT_PSK, 'wpa-eap': nm.SEC_KEY_MGMT_802_1X,
                    'wpa-eap-suite-b-192': nm.SEC_KEY_MGMT_802_1X,
                    'sae': nm.SEC_KEY_MGMT_SAE, 'owe': nm.SEC_KEY_MGMT_OWE}.get(wsec['key-mgmt'], 0)
        if key_mgmt:
            ciphers = {'tkip': nm.SEC_PAIR_TKIP | nm.SEC_GROUP_TKIP, 'ccmp': nm.SEC_PAIR_CCMP | nm.SEC_GROUP_CCMP}
            bits = key_mgmt | sum(ciphers[c] for c in wsec.get('pairwise', ['tkip', 'ccmp']))
            protos = wsec.get('proto', ['wpa', 'rsn'])
            wpa = bits if 'wpa' in protos else 0
            rsn = bits if 'rsn' in protos else 0
    return {'Flags': flags, 'WpaFlags': wpa, 'RsnFlags': rsn, 'Ssid': wifi['ssid'], 'HwAddress': address,
            'Mode': nm.MODE_INFRA, 'Frequency': ap_frequency(wifi) if wifi.get('mode') == 'ap' else 0}


def ap_frequency(wifi):
    """Where an access point of ours runs: its channel on its band, else one of the band's
    (nm-device-wifi.c ensure_hotspot_frequency)."""
    band, channel = wifi.get('band'), wifi.get('channel')
    if band == 'a':
        if not channel:
            return 5180
        return (4000 if channel >= 183 else 5000) + 5 * channel
    if channel:
        return 2484 if channel == 14 else 2407 + 5 * channel
    return 2412


class WifiDevice(Device):
    SIGNALS = {nm.IFACE_DEVICE: {'StateChanged': 'uuu'},
               nm.IFACE_WIRELESS: {'AccessPointAdded': 'o', 'AccessPointRemoved': 'o'}}

    def __init__(self, fake, index, hardware):
        self.hardware = hardware
        self.aps = []
        self.current_ap = None
        self.ap_mode = False
        self.ssid_found = False
        self.link = None               # (world access point, traffic flows) while associated
        self.eap_failures = 0          # the supplicant's count for the network it tries
        self.eap_retry = None
        self.secrets_request = None
        self.sup_timer = None
        self.link_timer = None
        self.scan_running = False
        self.scan_explicit = False
        self.probe_ssids = set()
        self.last_scan_start_ms = None
        self.scan_timer = None
        self.scan_interval_s = 0
        self.scan_mac_expires_ms = None
        self.hotspot = None
        iface, mac = hardware.interface, hardware.mac
        path = ('/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/net/' if hardware.usb
                else '/sys/devices/pci0000:00/0000:00:14.3/net/') + iface
        super().__init__(fake, f'/org/freedesktop/NetworkManager/Devices/{index}', index, {
            nm.IFACE_DEVICE: {
                'Udi': path, 'Path': 'pci-0000:00:14.0-usb-0:2:1.0' if hardware.usb else 'pci-0000:00:14.3',
                'Interface': iface, 'IpInterface': iface, 'Driver': hardware.driver,
                'DriverVersion': hardware.driver_version, 'FirmwareVersion': hardware.firmware_version,
                'Capabilities': nm.DEVICE_CAP_NM_SUPPORTED, 'Managed': hardware.managed, 'Autoconnect': True,
                'DeviceType': nm.DEVICE_TYPE_WIFI, 'HwAddress': mac},
            nm.IFACE_WIRELESS: {
                'HwAddress': mac, 'PermHwAddress': mac, 'Mode': nm.MODE_INFRA, 'LastScan': -1,
                'WirelessCapabilities': CAPABILITIES | (nm.WIFI_CAP_AP if hardware.ap else 0) |
                sum(BAND_CAPABILITIES[band] for band in hardware.bands)},
        })

    # Availability: the radio, the rfkill switch and the supplicant (nm-device-wifi.c is_available)

    def available(self):
        return self.fake.manager.wifi_radio_on() and self.hardware.available

    def available_reason(self):
        return nm.REASON_SUPPLICANT_AVAILABLE

    def unavailable_reason(self):
        return nm.REASON_NONE if not self.fake.manager.wifi_radio_on() else nm.REASON_SUPPLICANT_FAILED

    def managed(self):
        return self.hardware.managed and super().managed()

    def state_entered(self, new, old, reason):
        super().state_entered(new, old, reason)
        if new > nm.DEV_ACTIVATED:
            self.cancel_secrets()
        if new <= nm.DEV_UNAVAILABLE:
            self.stop_scanning()
            self.remove_all_aps()
            # nm-device-wifi.c device_state_changed: the supplicant's interface goes, and a new
            # one is made for the device that can be used again.
            self.fake.supplicant.remove(self.hardware.interface)
        elif old <= nm.DEV_UNAVAILABLE:
            self.fake.supplicant.add(self.hardware.interface)
        if new <= nm.DEV_DISCONNECTED and old > nm.DEV_DISCONNECTED:
            self.set_current_ap(None)
            self.leave_ap_mode()

    def state_left_behind(self, new, old):
        super().state_left_behind(new, old)
        if new == nm.DEV_DISCONNECTED:
            if old < nm.DEV_DISCONNECTED:
                self.scan_interval_s = 0
            self.scan(explicit=False)
        if new == nm.DEV_ACTIVATED:
            self.activation_succeeded()
            if self.scan_explicit:
                self.scan(explicit=False)  # a scan asked for while activating runs now
        if new >= nm.DEV_DISCONNECTED and old < nm.DEV_DISCONNECTED or new < nm.DEV_DISCONNECTED:
            self.recheck_available_connections()

    def cleanup(self):
        super().cleanup()
        self.sup_timer = self.link_timer = self.eap_retry = None
        self.link = None
        self.update(nm.IFACE_WIRELESS, Bitrate=0)

    # The access point list

    def find_ap(self, key):
        return next((a for a in self.aps if a.key() == key), None)

    def add_ap(self, ap):
        self.aps.append(ap)
        self.update(nm.IFACE_WIRELESS, AccessPoints=[a.path for a in self.aps])
        self.emit(nm.IFACE_WIRELESS, 'AccessPointAdded', 'o', dbus.ObjectPath(ap.path))

    def remove_ap(self, ap):
        self.aps.remove(ap)
        self.update(nm.IFACE_WIRELESS, AccessPoints=[a.path for a in self.aps])
        self.emit(nm.IFACE_WIRELESS, 'AccessPointRemoved', 'o', dbus.ObjectPath(ap.path))
        ap.unexport()

    def remove_all_aps(self):
        self.set_current_ap(None)
        for ap in list(self.aps):
            self.remove_ap(ap)

    def set_current_ap(self, ap):
        """nm-device-wifi.c set_current_ap: a fake access point goes once it is no longer current."""
        old = self.current_ap
        if old is ap:
            return
        self.current_ap = ap
        if old is not None and old.is_fake and old in self.aps:
            self.remove_ap(old)
        self.update(nm.IFACE_WIRELESS, ActiveAccessPoint=ap.path if ap else '/')

    def _bss_entries(self):
        """The BSSs a scan reports now, by (BSSID, SSID): one per access point in range, its
        SSID empty when hidden, and hidden ones again with their SSID when probed by name."""
        entries = {}
        for world_ap in self.fake.world.in_range():
            if not world_ap.hidden:
                entries[(world_ap.bssid, world_ap.ssid)] = world_ap
                continue
            entries[(world_ap.bssid, self._remembered_ssid(world_ap))] = world_ap
            if world_ap.ssid in self.probe_ssids:
                entries[(world_ap.bssid, world_ap.ssid)] = world_ap
        return entries

    def _remembered_ssid(self, world_ap):
        """nm-device-wifi.c try_fill_ssid_for_hidden_ap: a profile that met this BSSID names it."""
        for connection in self.fake.settings.connections:
            if world_ap.bssid in connection.seen_bssids:
                return connection.profile.get('802-11-wireless', {}).get('ssid', b'')
        return b''

    # Scanning (nm-device-wifi.c _nm_device_wifi_request_scan, _scan_kickoff)

    def scan_allowed(self, explicit):
        if self.ap_mode:
            return explicit
        if self.state in (nm.DEV_DISCONNECTED, nm.DEV_FAILED):
            return True
        return explicit and self.state == nm.DEV_ACTIVATED

    def scan(self, explicit, ssids=()):
        self.probe_ssids |= set(ssids)
        if explicit:
            self.scan_explicit = True
        if self.scan_running or self.state < nm.DEV_DISCONNECTED:
            return
        now = self.fake.clock.now_ms
        limit = SCAN_RATELIMIT_ACTIVATED_MS if nm.DEV_DISCONNECTED < self.state <= nm.DEV_ACTIVATED \
            else SCAN_RATELIMIT_MS
        if self.last_scan_start_ms is not None and self.last_scan_start_ms + limit > now:
            self._schedule_scan(self.last_scan_start_ms + limit - now)
            return
        if self.scan_explicit:
            if not self.scan_allowed(True):
                return
            self.scan_explicit = False
        elif not self.scan_allowed(False):
            self.scan_interval_s = 0
            return
        else:
            self.scan_interval_s = min(max(self.scan_interval_s * 3 // 2, SCAN_INTERVAL_MIN_S), SCAN_INTERVAL_MAX_S)
        self._start_scan(now)

    def _schedule_scan(self, delay_ms):
        due = self.fake.clock.now_ms + delay_ms
        if self.scan_timer is not None and not self.scan_timer.cancelled and self.scan_timer.due <= due:
            return
        if self.scan_timer is not None:
            self.scan_timer.cancel()
        self.scan_timer = self.fake.clock.schedule(delay_ms, self._scan_timer_fired)

    def _scan_timer_fired(self):
        self.scan_timer = None
        with self.fake.operation():
            self.scan(explicit=False)

    def _start_scan(self, now):
        self.last_scan_start_ms = now
        self.scan_running = True
        self._randomize_mac(now)
        for connection in self.fake.settings.connections:
            wifi = connection.profile.get('802-11-wireless', {})
            if wifi.get('hidden'):
                self.probe_ssids.add(wifi.get('ssid'))
        delay = self.fake.world.scan_ms
        if delay:
            self.fake.clock.schedule(delay, lambda: self._scan_done_in_operation())
        else:
            self.fake.defer(self._scan_done)

    def _scan_done_in_operation(self):
        with self.fake.operation():
            self._scan_done()

    def _randomize_mac(self, now):
        """nm-device-wifi.c _hw_addr_set_scanning: a disconnected device scans with a random
        MAC, renewed every five minutes (wifi.scan-rand-mac-address defaults to yes)."""
        if not self.hardware.scan_rand_mac or self.is_activating() or self.state == nm.DEV_ACTIVATED:
            return
        if self.scan_mac_expires_ms is not None and now < self.scan_mac_expires_ms:
            return
        self.scan_mac_expires_ms = now + SCAN_RAND_MAC_EXPIRE_MS
        seed = self.fake.next_id('scan-mac')
        octets = [0x02 | (seed & 0xfc)] + [(seed * 37 + i * 101 + self.index) & 0xff for i in range(5)]
        self._set_hw_address(':'.join(f'{o:02X}' for o in octets))

    def _set_hw_address(self, mac):
        self.update(nm.IFACE_DEVICE, HwAddress=mac)
        self.update(nm.IFACE_WIRELESS, HwAddress=mac)

    def _scan_done(self):
        if not self.scan_running:
            return
        self.scan_running = False
        if self.state >= nm.DEV_DISCONNECTED and not self.ap_mode:
            self._merge_scan_results()
        self.probe_ssids = set()
        self.update(nm.IFACE_WIRELESS, LastScan=self.fake.boottime_ms())
        self.recheck_available_connections()
        if self.scan_allowed(False) and self.scan_interval_s and not self.scan_explicit:
            self._schedule_scan(self.scan_interval_s * 1000)
        if self.scan_explicit:
            self.scan(explicit=False)
        self.fake.policy.schedule_check(self)

    def _merge_scan_results(self):
        seen = self._bss_entries()
        for key, world_ap in seen.items():
            ap = self.find_ap(key)
            if ap is None:
                self.add_ap(AccessPoint(self.fake, world_ap, key[1]))
            else:
                ap.world_ap = world_ap
                ap.seen()
        for ap in self.aps:
            if ap.key() not in seen and not ap.is_fake:
                ap.missed_scans += 1
        self._drop_expired()

    def _drop_expired(self):
        """The current access point stays while it is current (set_current_ap)."""
        for ap in list(self.aps):
            if ap.missed_scans >= BSS_EXPIRATION_SCAN_COUNT and ap is not self.current_ap:
                self.remove_ap(ap)

    def stop_scanning(self):
        self.scan_running = False
        self.scan_explicit = False
        if self.scan_timer is not None:
            self.scan_timer.cancel()
            self.scan_timer = None

    # Availability of profiles (nm-device-wifi.c check_connection_compatible / _available)

    def compatible(self, profile):
        if profile['connection']['type'] != '802-11-wireless':
            return 'connection type is not "802-11-wireless"'
        wifi = profile['802-11-wireless']
        name = profile['connection'].get('interface-name')
        if name and name != self.hardware.interface:
            return 'mismatching interface name'
        if 'mac-address' in wifi and wifi['mac-address'] != self.hardware.mac:
            return 'device MAC address does not match the profile'
        if wifi.get('mode') == 'ap' and not self.hardware.ap:
            return 'the device does not support Access Point mode'
        if wifi.get('mode') == 'mesh':
            return 'the device does not support Mesh mode'
        return None

    def profile_available(self, profile, user_request, specific_object):
        if specific_object:
            ap = next((a for a in self.aps if a.path == specific_object), None)
            if ap is None:
                return 'requested access point not found'
            if not ap.compatible(profile):
                return 'requested access point is not compatible with profile'
            return None
        wifi = profile['802-11-wireless']
        if wifi.get('mode') in ('adhoc', 'ap') or wifi.get('hidden') or user_request:
            return None
        if not any(a.compatible(profile) for a in self.aps):
            return 'no compatible access point found'
        return None

    def best_ap_for(self, profile):
        return next((a for a in sorted(self.aps, key=lambda a: -a.get(nm.IFACE_AP, 'Strength'))
                     if a.compatible(profile)), None)

    # Stage 1 (nm-device-wifi.c act_stage1_prepare)

    def prepare(self):
        applied = self.act.applied
        mode = applied['802-11-wireless'].get('mode', 'infrastructure')
        self.ap_mode = mode == 'ap'
        self.update(nm.IFACE_WIRELESS, Mode=nm.MODE_AP if self.ap_mode else nm.MODE_INFRA)
        if self.ap_mode:
            self.stop_scanning()
            self.remove_all_aps()
        self.scan_mac_expires_ms = None
        self._set_hw_address(self.hardware.mac)
        ap = None
        if not self.ap_mode:
            specific = self.act.specific_object
            ap = next((a for a in self.aps if a.path == specific), None) if specific else None
            ap = ap or self.best_ap_for(applied)
        if ap is None:
            address = self.hardware.mac if self.ap_mode else applied['802-11-wireless'].get('bssid', '')
            ap = AccessPoint(self.fake, ssid=applied['802-11-wireless']['ssid'],
                             fake_values=fake_ap_values(applied, address))
            self.add_ap(ap)
        self.set_current_ap(ap)
        self.act.set_specific_object(ap.path)

    # Stage 2 (nm-device-wifi.c act_stage2_config) and the supplicant's association

    def configure(self):
        applied = self.act.applied
        setting = prof.need_secrets(applied, key_opens=self.fake.key_opens)
        if setting:
            if not self.handle_auth_or_fail(new_secrets=False):
                self.fail(nm.REASON_NO_SECRETS)
            return
        self.ssid_found = False
        self.eap_failures = 0
        timeout = applied.get('802-1x', {}).get('auth-timeout', 0) or SUPPLICANT_TIMEOUT_S
        self.sup_timer = self.after(timeout * 1000, self.supplicant_timeout)
        self.after(self.fake.world.association_ms, self.associate)

    def associating(self):
        return self.state == nm.DEV_CONFIG and self.sup_timer is not None and not self.sup_timer.cancelled

    def targets(self):
        """The world's BSSs the supplicant would pick for the applied profile, strongest first.
        A hidden one needs 802-11-wireless.hidden (scan_ssid=1 in nm-supplicant-config.c) or a
        probe that already named it."""
        wifi = self.act.applied['802-11-wireless']
        named = {a.bssid for a in self.aps if a.ssid and a.world_ap is not None}
        found = [a for a in self.fake.world.in_range()
                 if a.ssid == wifi['ssid'] and wifi.get('bssid', a.bssid) == a.bssid
                 and (not a.hidden or wifi.get('hidden') or a.bssid in named)]
        return sorted(found, key=lambda a: -a.strength)

    def associate(self):
        if not self.associating():
            return
        if self.ap_mode:
            self.associated(None, True)
            return
        applied = self.act.applied
        for world_ap in self.targets():
            attempt = security.try_association(world_ap, applied)
            if attempt.outcome == security.Outcome.NOT_SELECTED:
                continue
            if attempt.outcome == security.Outcome.AUTH_REJECTED:
                # Refused while authenticating: the supplicant never reaches "associating", so
                # NetworkManager still thinks the SSID is not found (ssid_found stays false).
                return
            self.ssid_found = True
            self.fake.supplicant.signal_eap(self.hardware.interface, attempt.eap)
            if attempt.outcome == security.Outcome.HANDSHAKE_FAILED:
                self.psk_rejected()
            elif attempt.outcome == security.Outcome.EAP_FAILED:
                if attempt.eap:
                    self.retry_after_eap_failure()
                self.eap_rejected()
            else:
                self.associated(world_ap, attempt.traffic)
            return

    def retry_after_eap_failure(self):
        """A server that refused: wpa_supplicant counts a failure, leaves the network alone
        for a while (wpa_supplicant.c wpas_auth_failed, without its random part) and tries
        again; a server that never answers is only asked again with EAPOL-Start."""
        self.eap_failures += 1
        n = self.eap_failures
        disabled_s = 300 if n > 50 else 120 if n > 10 else 90 if n > 5 else 60 if n > 3 else 30 if n > 2 \
            else 20 if n > 1 else 10
        self.eap_retry = self.after(EAP_FAILURE_WAIT_MS + disabled_s * 1000, self._eap_retry_due)

    def _eap_retry_due(self):
        self.eap_retry = None
        self.associate()

    def psk_rejected(self):
        """nm-device-wifi.c handle_8021x_or_psk_auth_fail and need_new_wpa_psk: a disconnect in
        the 4-way handshake of a wpa-psk profile asks for a new key, with no retry limit."""
        if self.act.applied['802-11-wireless-security']['key-mgmt'] != 'wpa-psk':
            return
        self.act.clear_secrets()
        self.stop_association()
        self.set_state(nm.DEV_NEED_AUTH, nm.REASON_SUPPLICANT_DISCONNECT)
        self.get_secrets('802-11-wireless-security',
                         nm.GET_SECRETS_ALLOW_INTERACTION | nm.GET_SECRETS_REQUEST_NEW)

    def eap_rejected(self):
        """nm-device-wifi.c need_new_8021x_secrets: only a password that is never saved is asked
        for again at once; otherwise the supplicant keeps trying until its timeout."""
        applied = self.act.applied
        if not prof.secret_flags(applied, '802-1x', 'password') & nm.SECRET_NOT_SAVED:
            return
        self.act.clear_secrets()
        self.stop_association()
        self.set_state(nm.DEV_NEED_AUTH, nm.REASON_SUPPLICANT_DISCONNECT)
        self.get_secrets('802-1x', nm.GET_SECRETS_ALLOW_INTERACTION | nm.GET_SECRETS_REQUEST_NEW)

    def stop_association(self):
        if self.sup_timer is not None:
            self.sup_timer.cancel()
            self.sup_timer = None
        if self.eap_retry is not None:
            self.eap_retry.cancel()
            self.eap_retry = None

    def associated(self, world_ap, traffic):
        self.stop_association()
        self.link = (world_ap, traffic)
        if world_ap is not None:
            ap = self.find_ap((world_ap.bssid, world_ap.ssid))
            if ap is None:
                ap = AccessPoint(self.fake, world_ap, world_ap.ssid)
                self.add_ap(ap)
            self.set_current_ap(ap)
            self.act.set_specific_object(ap.path)
            self.act.settings_connection.add_seen_bssid(world_ap.bssid)
        else:
            self.hotspot = self.fake.hotspots.start(self, self.act.applied)
        self.update_link_rate()
        self.fake.defer(lambda ac=self.act: self.act is ac and self.state == nm.DEV_CONFIG and self.stage3())

    def supplicant_timeout(self):
        """nm-device-wifi.c supplicant_connection_timeout_cb."""
        self.stop_association()
        if not self.is_activating():
            return
        if self.ap_mode:
            self.fail(nm.REASON_SUPPLICANT_TIMEOUT)
        elif self.ssid_found and '802-11-wireless-security' in self.act.applied:
            # Ask for new secrets only for a profile that never connected.
            timestamp = self.act.settings_connection.timestamp
            if not self.handle_auth_or_fail(new_secrets=not timestamp):
                self.fail(nm.REASON_NO_SECRETS)
        else:
            self.fail(nm.REASON_SUPPLICANT_TIMEOUT if self.ssid_found else nm.REASON_SSID_NOT_FOUND)

    def handle_auth_or_fail(self, new_secrets):
        """nm-device-wifi.c handle_auth_or_fail: bounded by connection.auth-retries
        (nm_device_auth_retries_try_next: -1 means 3, 0 means no limit)."""
        if self.auth_retries is None:
            configured = self.act.applied['connection'].get('auth-retries', -1)
            self.auth_retries = 3 if configured == -1 else (math.inf if configured == 0 else configured)
        if self.auth_retries <= 0:
            return False
        self.auth_retries -= 1
        self.stop_association()
        self.set_state(nm.DEV_NEED_AUTH, nm.REASON_NONE)
        flags = nm.GET_SECRETS_ALLOW_INTERACTION
        wps_method = self.act.applied.get('802-11-wireless-security', {}).get('wps-method', 0)
        if wps_method in (0, 1) and self.current_ap and self.current_ap.flags()[0] & nm.AP_FLAGS_WPS_PBC:
            flags |= nm.GET_SECRETS_WPS_PBC_ACTIVE
        self.act.clear_secrets()
        setting = prof.need_secrets(self.act.applied, key_opens=self.fake.key_opens)
        if setting is None:
            return False
        if new_secrets:
            flags |= nm.GET_SECRETS_REQUEST_NEW
        self.get_secrets(setting, flags)
        return True

    def get_secrets(self, setting, flags):
        """nm-device-wifi.c wifi_secrets_get_secrets and wifi_secrets_cb."""
        self.cancel_secrets()
        ac = self.act
        if ac.user_requested:
            flags |= nm.GET_SECRETS_USER_REQUESTED

        def done(secrets, agent_owner, error):
            self.secrets_request = None
            if self.act is not ac or self.state != nm.DEV_NEED_AUTH:
                return
            if error is not None:
                self.fail(nm.REASON_NO_SECRETS)
                return
            ac.settings_connection.take_secrets(setting, secrets, agent_owner, flags)
            ac.take_secrets(setting, secrets, agent_owner, flags)
            self.fake.defer(lambda: self.act is ac and self.stage1())

        self.secrets_request = self.fake.agents.get_secrets(ac.settings_connection, setting, flags, done,
                                                            ac.requester)

    def cancel_secrets(self):
        if self.secrets_request is not None:
            request, self.secrets_request = self.secrets_request, None
            request.cancel()

    # Stage 3: the address

    def start_dhcp(self):
        world_ap, traffic = self.link
        if self.ap_mode or world_ap is None:
            return
        if traffic and world_ap.dhcp_ms is not None:
            self.after(world_ap.dhcp_ms, lambda: self.leased(world_ap))

    def leased(self, world_ap):
        if self.state != nm.DEV_IP_CONFIG or self.ip.get('ipv4') != 'pending':
            return
        address, prefix = world_ap.station_address()
        router = world_ap.router()
        self.ip4config.set(address, prefix, router, [router])
        self.ip_result('ipv4', 'ready')

    def configure_static(self, method, ipv4):
        if method == 'shared':
            address = self.hotspot.address if self.hotspot else '10.42.0.1'
            prefix = self.hotspot.prefix if self.hotspot else 24
            self.ip4config.set(address, prefix)
        else:
            super().configure_static(method, ipv4)

    def activation_succeeded(self):
        """nm-device-wifi.c activation_success_handler, and the signal poll every 6 s."""
        self.scan_interval_s = 0
        self.after(PERIODIC_UPDATE_MS, self.periodic_update)

    def periodic_update(self):
        if self.state != nm.DEV_ACTIVATED:
            return
        if self.current_ap is not None and self.current_ap.world_ap is not None:
            self.current_ap.update(nm.IFACE_AP, Strength=self.current_ap.world_ap.strength)
        self.update_link_rate()
        self.after(PERIODIC_UPDATE_MS, self.periodic_update)

    def update_link_rate(self):
        world_ap = self.link[0] if self.link else None
        self.update(nm.IFACE_WIRELESS, Bitrate=world_ap.max_bitrate if world_ap else 54000 if self.ap_mode else 0)

    def leave_ap_mode(self):
        if self.hotspot is not None:
            self.fake.hotspots.stop(self.hotspot)
            self.hotspot = None
        if self.ap_mode:
            self.ap_mode = False
            self.update(nm.IFACE_WIRELESS, Mode=nm.MODE_INFRA)

    # The world changed: the supplicant tries again, or loses the link

    def world_changed(self):
        super().world_changed()
        if self.associating() and self.eap_retry is None:
            self.fake.defer(self.associate)
        elif self.state in (nm.DEV_IP_CONFIG, nm.DEV_IP_CHECK, nm.DEV_SECONDARIES, nm.DEV_ACTIVATED) \
                and self.link and self.link[0] is not None:
            self.check_link()

    def check_link(self):
        """The access point went away or changed under a link: the supplicant reconnects, or
        NetworkManager gives up after the link timeout (nm-device-wifi.c link_timeout_cb)."""
        world_ap = self.link[0]
        present = world_ap in self.fake.world.access_points and world_ap.in_range
        outcome = security.try_association(world_ap, self.act.applied)[0] if present else None
        if outcome == security.Outcome.ASSOCIATED:
            if self.link_timer is not None:
                self.link_timer.cancel()
                self.link_timer = None
            return
        if outcome == security.Outcome.HANDSHAKE_FAILED:
            self.psk_rejected()
            return
        if self.link_timer is None:
            self.ssid_found = outcome is not None and outcome != security.Outcome.AUTH_REJECTED
            self.link_timer = self.after(LINK_TIMEOUT_S * 1000, self.link_timeout)
            self.after(RECONNECT_SCAN_MS, self._reconnect_scan)

    def _reconnect_scan(self):
        """With the link lost the supplicant scans for the network; what it no longer sees
        drops out of the list as after any scan."""
        if self.link_timer is None or self.state != nm.DEV_ACTIVATED:
            return
        self._merge_scan_results()
        self.update(nm.IFACE_WIRELESS, LastScan=self.fake.boottime_ms())
        self.after(RECONNECT_SCAN_MS, self._reconnect_scan)

    def link_timeout(self):
        self.link_timer = None
        if self.state != nm.DEV_ACTIVATED:
            return
        self.set_current_ap(None)
        self._drop_expired()
        self.fail(nm.REASON_SUPPLICANT_TIMEOUT if self.ssid_found else nm.REASON_SSID_NOT_FOUND)

    def removed(self):
        self.cancel_secrets()
        super().removed()
        self.remove_all_aps()

    # D-Bus

    @dbus.service.method(nm.IFACE_WIRELESS, in_signature='', out_signature='ao')
    def GetAccessPoints(self):
        return dbus.Array([a.path for a in self.aps if a.ssid], signature='o')

    @dbus.service.method(nm.IFACE_WIRELESS, in_signature='', out_signature='ao')
    def GetAllAccessPoints(self):
        return dbus.Array([a.path for a in self.aps], signature='o')

    @dbus.service.method(nm.IFACE_WIRELESS, in_signature='a{sv}', out_signature='')
    def RequestScan(self, options):
        """nm-device-wifi.c _nm_device_wifi_request_scan."""
        ssids = []
        if 'ssids' in options:
            value = options['ssids']
            if prof.signature_of(value) != 'aay':
                raise device_error('InvalidArgument', "Invalid 'ssid' scan option")
            if len(value) > 32:
                raise device_error('InvalidArgument', 'too many SSIDs requested to scan')
            for i, ssid in enumerate(value):
                if len(ssid) > 32:
                    raise device_error('InvalidArgument', f'SSID at index {i} more than 32 bytes')
                ssids.append(bytes(int(b) for b in ssid))
        if not self.fake.manager.wifi_radio_on() or not self.hardware.available or self.state < nm.DEV_DISCONNECTED:
            raise device_error('NotAllowed', 'Scanning not allowed while unavailable')
        self.fake.manager.require('org.freedesktop.NetworkManager.wifi.scan')
        with self.fake.operation():
            self.scan(explicit=True, ssids=ssids)
