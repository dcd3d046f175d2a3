"""Connection profiles as NetworkManager parses, normalizes, verifies and stores them
(libnm-core: nm-connection.c, nm-setting-*.c verify() and verify_secrets()). A
profile is a dict of settings, each a dict of properties with plain Python values."""

import copy
import ipaddress
import uuid as uuidlib

import dbus

from . import eap
from . import nmconst as nm
from .dbustypes import to_dbus, from_dbus, signature_of
from .security import valid_wep_key, valid_wpa_psk
from .setting_types import PROPERTY_TYPES

# Settings NetworkManager knows that this fake does not model; a profile with one is refused
# loudly instead of being half understood.
UNMODELLED_SETTINGS = {
    '6lowpan', 'adsl', 'bluetooth', 'bond', 'bridge', 'bridge-port', 'cdma', 'dcb', 'dummy', 'ethtool',
    'generic', 'gsm', 'infiniband', 'ip-tunnel', 'macsec', 'macvlan', 'match', '802-11-olpc-mesh',
    'ovs-bridge', 'ovs-dpdk', 'ovs-interface', 'ovs-patch', 'ovs-port', 'ppp', 'pppoe', 'serial', 'sriov',
    'tc', 'team', 'team-port', 'tun', 'user', 'vlan', 'vpn', 'vrf', 'vxlan', 'wifi-p2p', 'wimax', 'wireguard',
    'wpan', 'bond-port', 'hostname', 'loopback', 'ovs-external-ids', 'ovs-other-config', 'veth',
}
BASE_TYPES = ('802-11-wireless', '802-3-ethernet')
MAC_PROPERTIES = {'bssid', 'mac-address', 'cloned-mac-address'}

# Secrets per setting, and the flags property each one answers to.
SECRETS = {
    '802-11-wireless-security': {'psk': 'psk-flags', 'wep-key0': 'wep-key-flags', 'wep-key1': 'wep-key-flags',
                                 'wep-key2': 'wep-key-flags', 'wep-key3': 'wep-key-flags',
                                 'leap-password': 'leap-password-flags'},
    '802-1x': {'password': 'password-flags', 'password-raw': 'password-raw-flags', 'pin': 'pin-flags',
               'private-key-password': 'private-key-password-flags',
               'phase2-private-key-password': 'phase2-private-key-password-flags',
               'ca-cert-password': 'ca-cert-password-flags',
               'client-cert-password': 'client-cert-password-flags',
               'phase2-ca-cert-password': 'phase2-ca-cert-password-flags',
               'phase2-client-cert-password': 'phase2-client-cert-password-flags'},
}
PASSWORD_EAP = {'peap', 'ttls', 'md5', 'leap', 'pwd', 'fast'}
# nm-setting-8021x.c verify: the methods it knows, those that need an identity of their
# own (verify_identity, verify_ttls), and the inner methods.
EAP_METHODS = {'leap', 'md5', 'tls', 'peap', 'ttls', 'sim', 'fast', 'pwd', 'external'}
IDENTITY_EAP = {'leap', 'pwd', 'md5', 'fast', 'peap', 'ttls'}
PHASE2_AUTH = ('pap', 'chap', 'mschap', 'mschapv2', 'gtc', 'otp', 'md5', 'tls')
PHASE2_AUTHEAP = ('md5', 'mschapv2', 'otp', 'gtc', 'tls')
CERTIFICATES = ('ca-cert', 'phase2-ca-cert', 'client-cert', 'phase2-client-cert', 'private-key',
                'phase2-private-key')
CERTIFICATE_PASSWORDS = {'ca-cert': 'ca-cert-password', 'phase2-ca-cert': 'phase2-ca-cert-password',
                         'client-cert': 'client-cert-password', 'phase2-client-cert': 'phase2-client-cert-password'}
NORMALIZABLE_8021X_TEXTS = ('identity', 'anonymous-identity', 'pac-file', 'subject-match', 'phase2-subject-match',
                            'domain-suffix-match', 'phase2-domain-suffix-match', 'domain-match',
                            'phase2-domain-match')


class ProfileError(dbus.exceptions.DBusException):
    """An NM_CONNECTION_ERROR: Settings.Connection.<code>, "<setting>.<property>: <message>"."""

    def __init__(self, code, where, message):
        super().__init__(f'{where}: {message}', name=f'{nm.ERR_CONNECTION}.{code}')


def invalid(where, message='property is invalid'):
    return ProfileError('InvalidProperty', where, message)


def missing(where, message='property is missing'):
    return ProfileError('MissingProperty', where, message)


def mac_text(raw):
    return ':'.join(f'{b:02X}' for b in raw)


def mac_bytes(text):
    return bytes(int(part, 16) for part in text.split(':'))


def parse(dbus_settings):
    """A{sa{sv}} from a client into a profile, strictly as
    _nm_simple_connection_new_from_dbus(NM_SETTING_PARSE_FLAGS_STRICT) does."""
    profile = {}
    for name, props in dbus_settings.items():
        name = str(name)
        if name in UNMODELLED_SETTINGS:
            raise ProfileError('InvalidSetting', name, 'setting not modelled by the test NetworkManager')
        if name not in PROPERTY_TYPES:
            raise ProfileError('InvalidSetting', name, 'unknown setting name')
        setting = {}
        for key, value in props.items():
            key = str(key)
            expected = PROPERTY_TYPES[name].get(key)
            if expected is None:
                raise invalid(f'{name}.{key}', 'unknown property')
            got = signature_of(value)
            if got != expected:
                raise invalid(f'{name}.{key}', f"can't set property of type '{expected}' from value of type '{got}'")
            setting[key] = from_dbus(value)
        if name == 'ipv4':
            _legacy_ipv4_addresses(setting)
        for key in MAC_PROPERTIES & set(setting):
            setting[key] = mac_text(setting[key])
        profile[name] = setting
    return profile


def _legacy_ipv4_addresses(setting):
    legacy = setting.pop('addresses', None)
    if legacy and 'address-data' not in setting:
        setting['address-data'] = [{'address': str(ipaddress.IPv4Address(a.to_bytes(4, 'little'))), 'prefix': p}
                                   for a, p, *_ in legacy]


def to_dbus_settings(profile, with_secrets=False, only_secrets=False):
    """A profile as GetSettings (no secrets) or GetSecrets (only secrets) answers it."""
    out = dbus.Dictionary({}, signature='sa{sv}')
    for name, setting in profile.items():
        secrets = SECRETS.get(name, {})
        props = dbus.Dictionary({}, signature='sv')
        for key, value in setting.items():
            is_secret = key in secrets
            if (is_secret and not (with_secrets or only_secrets)) or (only_secrets and not is_secret):
                continue
            if key in MAC_PROPERTIES:
                value = mac_bytes(value)
            signature = PROPERTY_TYPES[name][key]
            if signature == 'aa{sv}':
                props[key] = dbus.Array([_vardict(entry) for entry in value], signature='a{sv}')
            else:
                props[key] = to_dbus(signature, value)
        if props or not only_secrets:
            out[name] = props
    return out


def _vardict(entry):
    """An address or route entry with the types NetworkManager gives its keys
    (nm-setting-ip-config.c: "prefix", "metric", "table" and the like are uint32)."""
    def typed(value):
        if isinstance(value, bool):
            return dbus.Boolean(value)
        if isinstance(value, int):
            return dbus.UInt32(value)
        return dbus.String(value)
    return dbus.Dictionary({k: typed(v) for k, v in entry.items()}, signature='sv')


def normalize(profile):
    """nm-connection.c _nm_connection_normalize, the parts a Wi-Fi or Ethernet profile meets."""
    profile = copy.deepcopy(profile)
    con = profile.get('connection')
    if con is not None and 'uuid' not in con:
        con['uuid'] = str(uuidlib.uuid4())
    if con is not None and 'type' not in con:
        base = [b for b in BASE_TYPES if b in profile]
        if base:
            con['type'] = base[0]
    ipv4 = profile.setdefault('ipv4', {'method': 'auto'})
    if ipv4.get('method') == 'shared' and len(ipv4.get('address-data', [])) > 1:
        ipv4['address-data'] = ipv4['address-data'][:1]
    if ipv4.get('method') == 'disabled':
        ipv4['may-fail'] = True
    profile.setdefault('ipv6', {'method': 'auto'})
    profile.setdefault('proxy', {})
    return profile


def verify(profile):
    """The first error NetworkManager's verify() finds, settings in its priority order."""
    con = profile.get('connection')
    if con is None:
        raise ProfileError('MissingSetting', 'connection', 'setting not found')
    _verify_connection(profile, con)
    if '802-11-wireless' in profile:
        _verify_wireless(profile['802-11-wireless'])
    wsec = profile.get('802-11-wireless-security')
    if wsec is not None:
        _verify_wireless_security(profile, wsec)
    if '802-1x' in profile:
        _verify_8021x(profile['802-1x'])
    for family in ('ipv4', 'ipv6'):
        _verify_ip(family, profile[family])


def _verify_connection(profile, con):
    if 'id' not in con:
        raise missing('connection.id')
    if not con['id']:
        raise invalid('connection.id', 'property is empty')
    try:
        uuidlib.UUID(con['uuid'])
    except ValueError:
        raise invalid('connection.uuid', f"'{con['uuid']}' is not a valid UUID") from None
    kind = con.get('type')
    if kind is None:
        raise missing('connection.type')
    if kind not in BASE_TYPES:
        raise invalid('connection.type', f"connection type '{kind}' is not valid")
    if kind not in profile:
        raise ProfileError('MissingSetting', kind, f"setting required for connection of type '{kind}'")


# nm-utils.c nm_utils_wifi_is_channel_valid: the channels of each band NetworkManager knows.
WIFI_CHANNELS = {
    'bg': set(range(1, 15)),
    'a': {7, 8, 9, 11, 12, 16, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 56, 58, 60, 64, 100, 104, 108, 112, 116,
          120, 124, 128, 132, 136, 140, 149, 152, 153, 157, 160, 161, 165, 183, 184, 185, 187, 188, 192, 196},
}


def _verify_wireless(wifi):
    ssid = wifi.get('ssid')
    if ssid is None:
        raise missing('802-11-wireless.ssid')
    if not 1 <= len(ssid) <= 32:
        raise invalid('802-11-wireless.ssid', 'SSID length is out of range <1-32> bytes')
    mode = wifi.get('mode')
    if mode is not None and mode not in ('infrastructure', 'adhoc', 'ap', 'mesh'):
        raise invalid('802-11-wireless.mode', f"'{mode}' is not a valid Wi-Fi mode")
    band = wifi.get('band')
    if band is not None and band not in ('a', 'bg'):
        raise invalid('802-11-wireless.band', f"'{band}' is not a valid band")
    channel = wifi.get('channel')
    if channel and band is None:
        raise missing('802-11-wireless.band', "'channel' requires setting 'band' property")
    if channel and channel not in WIFI_CHANNELS[band]:
        raise invalid('802-11-wireless.channel', f"'{channel}' is not a valid channel")
    for key in ('bssid', 'mac-address', 'cloned-mac-address'):
        if key in wifi and len(wifi[key].split(':')) != 6:
            raise invalid(f'802-11-wireless.{key}')


def _verify_wireless_security(profile, wsec):
    key_mgmt = wsec.get('key-mgmt')
    where = '802-11-wireless-security'
    if key_mgmt is None:
        raise missing(f'{where}.key-mgmt')
    if key_mgmt not in ('none', 'ieee8021x', 'wpa-psk', 'wpa-eap', 'wpa-eap-suite-b-192', 'sae', 'owe'):
        raise invalid(f'{where}.key-mgmt', f"'{key_mgmt}' is not a valid value for the property")
    auth_alg = wsec.get('auth-alg')
    if key_mgmt in ('ieee8021x', 'wpa-eap', 'wpa-eap-suite-b-192') and auth_alg != 'leap' \
            and '802-1x' not in profile:
        raise ProfileError('MissingSetting', '802-1x', f"'{key_mgmt}' security requires '802-1x' setting presence")
    if wsec.get('wep-key-type', 0) > 2:
        raise invalid(f'{where}.wep-key-type')
    if auth_alg is not None and auth_alg not in ('open', 'shared', 'leap'):
        raise invalid(f'{where}.auth-alg')
    for key, allowed in (('proto', {'wpa', 'rsn'}), ('pairwise', {'tkip', 'ccmp'}),
                         ('group', {'wep40', 'wep104', 'tkip', 'ccmp'})):
        if not set(wsec.get(key, [])) <= allowed:
            raise invalid(f'{where}.{key}')
    if auth_alg == 'shared' and key_mgmt != 'none':
        raise invalid(f'{where}.auth-alg', "'shared' can only be used with 'key-mgmt=none' (WEP)")
    if wsec.get('wep-tx-keyidx', 0) > 3:
        raise invalid(f'{where}.wep-tx-keyidx')


def _verify_8021x(dot1x):
    """nm-setting-8021x.c verify: the methods, each one's own check (eap_methods_table), the
    inner methods and the certificates' schemes. Empty texts are only normalizable: dropped."""
    eap = dot1x.get('eap', [])
    if not eap:
        raise missing('802-1x.eap')
    if not set(eap) <= EAP_METHODS:
        raise invalid('802-1x.eap')
    for method in eap:
        if method in IDENTITY_EAP:
            _verify_identity(dot1x)
        if method in ('peap', 'ttls') and ('phase2-auth' in dot1x) == ('phase2-autheap' in dot1x):
            raise ProfileError('MissingProperty', '802-1x.phase2-auth, 802-1x.phase2-autheap',
                               'exactly one property must be set')
        if method == 'tls':
            for key in ('client-cert', 'private-key'):
                if key not in dot1x:
                    raise missing(f'802-1x.{key}')
                if not dot1x[key]:
                    raise invalid(f'802-1x.{key}', 'property is empty')
    for key, allowed in (('phase2-auth', PHASE2_AUTH), ('phase2-autheap', PHASE2_AUTHEAP)):
        if key in dot1x and dot1x[key] not in allowed:
            raise invalid(f'802-1x.{key}', f"'{dot1x[key]}' is not a valid value for the property")
    for key in CERTIFICATES:
        _verify_certificate(dot1x, key)
    for key in NORMALIZABLE_8021X_TEXTS:
        if dot1x.get(key) == '':
            del dot1x[key]


def _verify_identity(dot1x):
    """nm-setting-8021x.c verify_identity."""
    if 'identity' not in dot1x:
        raise missing('802-1x.identity')
    if not dot1x['identity']:
        raise invalid('802-1x.identity', 'property is empty')


def _verify_certificate(dot1x, key):
    """nm-setting-8021x.c _cert_verify_property over nm_setting_802_1x_check_cert_scheme: a
    file:// path or pkcs11: URI ends in its one NUL; anything else is the data itself."""
    value = dot1x.get(key)
    if value is None:
        return
    where = f'802-1x.{key}'
    prefix = next((p for p in (b'file://', b'pkcs11:') if value.startswith(p)), None)
    if not value:
        raise invalid(where, 'certificate is invalid: binary data missing')
    if prefix is not None:
        if not value.endswith(b'\0'):
            raise invalid(where, 'certificate is invalid: URI not NUL terminated')
        if len(value) - 1 <= len(prefix):
            raise invalid(where, 'certificate is invalid: URI is empty')
        try:
            value[len(prefix):-1].decode()
        except UnicodeDecodeError:
            raise invalid(where, 'certificate is invalid: URI is not valid UTF-8') from None
    password = CERTIFICATE_PASSWORDS.get(key)
    if password in dot1x and prefix != b'pkcs11:':
        raise invalid(f'802-1x.{password}', 'password is not supported when certificate is not on a PKCS#11 token')


def _verify_ip(family, ip):
    method = ip.get('method')
    if method is None:
        raise missing(f'{family}.method')
    methods = {'ipv4': ('auto', 'link-local', 'manual', 'shared', 'disabled'),
               'ipv6': ('ignore', 'auto', 'dhcp', 'link-local', 'manual', 'shared', 'disabled')}[family]
    if method not in methods:
        raise invalid(f'{family}.method')
    version = ipaddress.IPv4Address if family == 'ipv4' else ipaddress.IPv6Address
    addresses = ip.get('address-data', [])
    for i, entry in enumerate(addresses, 1):
        try:
            version(entry.get('address', ''))
        except ValueError:
            raise invalid(f'{family}.addresses', f'{i}. IP address is invalid') from None
    if family == 'ipv4':
        if method == 'manual' and not addresses:
            raise missing('ipv4.addresses', "this property cannot be empty for 'method=manual'")
        if method in ('link-local', 'disabled') and addresses:
            raise invalid('ipv4.addresses', f"this property is not allowed for 'method={method}'")
    if 'gateway' in ip:
        if not addresses:
            raise invalid(f'{family}.gateway', 'gateway cannot be set if there are no addresses configured')
        try:
            version(ip['gateway'])
        except ValueError:
            raise invalid(f'{family}.gateway', 'gateway is invalid') from None


def verify_secrets(profile):
    """nm-setting-wireless-security.c verify_secrets: WEP keys by their type, a WPA PSK of
    8 to 63 characters or 64 hexadecimal digits (any length for SAE)."""
    wsec = profile.get('802-11-wireless-security')
    if wsec is None:
        return
    key_type = wsec.get('wep-key-type', 0)
    for i in range(4):
        key = wsec.get(f'wep-key{i}')
        if key is not None and not valid_wep_key(key, key_type):
            raise invalid(f'802-11-wireless-security.wep-key{i}')
    psk = wsec.get('psk')
    if psk is not None and wsec['key-mgmt'] != 'sae' and not valid_wpa_psk(psk):
        raise invalid('802-11-wireless-security.psk')


def validated(dbus_settings):
    """Parse, normalize, verify and check secrets, as the Settings methods do."""
    profile = normalize(parse(dbus_settings))
    verify(profile)
    verify_secrets(profile)
    return profile


def secret_flags(profile, setting, secret):
    return profile.get(setting, {}).get(SECRETS[setting][secret], 0)


def secrets_where(profile, keep):
    """The profile's secrets whose flags `keep(flags)` accepts: {setting: {secret: value}}."""
    out = {}
    for setting, names in SECRETS.items():
        for name in names:
            value = profile.get(setting, {}).get(name)
            if value is not None and keep(secret_flags(profile, setting, name)):
                out.setdefault(setting, {})[name] = value
    return out


def system_owned(flags):
    """Secrets NetworkManager itself stores (nm-core-internal.h _nm_connection_serialize_secrets)."""
    return not flags & (nm.SECRET_AGENT_OWNED | nm.SECRET_NOT_SAVED)


def without_secrets(profile, keep=lambda flags: False):
    """A copy of the profile holding only the secrets `keep` accepts."""
    out = copy.deepcopy(profile)
    for setting, names in SECRETS.items():
        for name in names:
            if name in out.get(setting, {}) and not keep(secret_flags(profile, setting, name)):
                del out[setting][name]
    return out


def merge_secrets(profile, secrets):
    for setting, values in secrets.items():
        if setting in profile:
            profile[setting].update(values)


def need_secrets(profile, rerequest=False, key_opens=lambda key, password: True):
    """The setting that needs secrets, or None (nm-connection.c _need_secrets over
    nm-setting-wireless-security.c need_secrets and the 802.1X setting's). `key_opens(data,
    password)` tells whether a private key opens, as nm-crypto.c finds out."""
    wsec = profile.get('802-11-wireless-security')
    if wsec is not None:
        key_mgmt = wsec['key-mgmt']
        if key_mgmt == 'none':
            index = wsec.get('wep-tx-keyidx', 0)
            if rerequest or not valid_wep_key(wsec.get(f'wep-key{index}'), wsec.get('wep-key-type', 0)):
                return '802-11-wireless-security'
        elif key_mgmt == 'wpa-psk':
            if rerequest or not valid_wpa_psk(wsec.get('psk')):
                return '802-11-wireless-security'
        elif key_mgmt == 'sae':
            if rerequest or not wsec.get('psk'):
                return '802-11-wireless-security'
    dot1x = profile.get('802-1x')
    if dot1x is not None and set(dot1x.get('eap', [])) & PASSWORD_EAP:
        if rerequest or not (dot1x.get('password') or dot1x.get('password-raw')):
            return '802-1x'
    # need_secrets_tls: unless flagged not required, a key password that opens the key; one
    # that does is never asked for again.
    if dot1x is not None and 'tls' in dot1x.get('eap', []) \
            and not secret_flags(profile, '802-1x', 'private-key-password') & nm.SECRET_NOT_REQUIRED:
        password = dot1x.get('private-key-password')
        if password is None or not key_opens(eap.cert_bytes(dot1x.get('private-key')), password):
            return '802-1x'
    return None
