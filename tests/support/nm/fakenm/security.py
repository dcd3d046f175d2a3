"""What an access point's security looks like in a scan, and whether a station
configured from a connection profile gets in: the access point and the
supplicant judge by keys and ciphers, never by what a profile claims."""

import collections
import hashlib
import string

from . import eap
from . import nmconst as nm

# kind -> (WPA IE key management, RSN IE key management, default pairwise, default group)
KINDS = {
    'open': (0, 0, [], None),
    'wep': (0, 0, [], None),
    'wpa-psk': (nm.SEC_KEY_MGMT_PSK, 0, ['tkip'], 'tkip'),
    'wpa2-psk': (0, nm.SEC_KEY_MGMT_PSK, ['ccmp'], 'ccmp'),
    'wpa-wpa2-psk': (nm.SEC_KEY_MGMT_PSK, nm.SEC_KEY_MGMT_PSK, ['tkip', 'ccmp'], 'tkip'),
    'wpa-eap': (nm.SEC_KEY_MGMT_802_1X, 0, ['tkip'], 'tkip'),
    'wpa2-eap': (0, nm.SEC_KEY_MGMT_802_1X, ['ccmp'], 'ccmp'),
    # WPA3-Enterprise 192-bit: GCMP-256, which NetworkManager has no flag for.
    'wpa3-eap-192': (0, nm.SEC_KEY_MGMT_EAP_SUITE_B_192, ['gcmp-256'], 'gcmp-256'),
    'wpa2-wpa3-psk': (0, nm.SEC_KEY_MGMT_PSK | nm.SEC_KEY_MGMT_SAE, ['ccmp'], 'ccmp'),
    'sae': (0, nm.SEC_KEY_MGMT_SAE, ['ccmp'], 'ccmp'),
    'owe': (0, nm.SEC_KEY_MGMT_OWE, ['ccmp'], 'ccmp'),
}
_PAIRWISE_FLAGS = {'tkip': nm.SEC_PAIR_TKIP, 'ccmp': nm.SEC_PAIR_CCMP}
_GROUP_FLAGS = {'tkip': nm.SEC_GROUP_TKIP, 'ccmp': nm.SEC_GROUP_CCMP}


def scan_flags(kind, pairwise, group, wps):
    """Flags, WpaFlags and RsnFlags as NetworkManager reads them from the supplicant's
    BSS (nm-supplicant-interface.c security_from_vardict): WEP is the privacy bit
    alone, each IE carries its key management, pairwise ciphers and group cipher."""
    wpa_mgmt, rsn_mgmt, _, _ = KINDS[kind]
    flags = 0 if kind == 'open' else nm.AP_FLAGS_PRIVACY
    if wps:
        flags |= nm.AP_FLAGS_WPS | nm.AP_FLAGS_WPS_PBC | nm.AP_FLAGS_WPS_PIN
    ciphers = sum(_PAIRWISE_FLAGS.get(c, 0) for c in pairwise) | _GROUP_FLAGS.get(group, 0)
    wpa = wpa_mgmt | ciphers if wpa_mgmt else 0
    rsn = rsn_mgmt | ciphers if rsn_mgmt else 0
    return flags, wpa, rsn


def derive_pmk(psk, ssid):
    """The WPA key from a profile's psk: 64 hexadecimal digits are the key itself, a
    passphrase goes through PBKDF2-HMAC-SHA1 with the SSID (IEEE 802.11i)."""
    if len(psk) == 64 and all(c in string.hexdigits for c in psk):
        return bytes.fromhex(psk)
    return hashlib.pbkdf2_hmac('sha1', psk.encode(), bytes(ssid), 4096, 32)


def wep_key_bytes(key, key_type):
    """A WEP key as the supplicant gets it (nm-supplicant-config.c add_wep_key):
    type 0 guesses key then passphrase; a key is 10/26 hex digits or 5/13
    characters; a passphrase is the MD5 of itself repeated to 64 bytes, 13 bytes long."""
    if not key:
        return None
    if key_type == 0:
        key_type = 1 if valid_wep_key(key, 1) else 2
    if key_type == 1:
        if len(key) in (10, 26):
            return bytes.fromhex(key)
        return key.encode() if len(key) in (5, 13) else None
    repeated = (key.encode() * 64)[:64]
    return hashlib.md5(repeated).digest()[:13]


def valid_wep_key(key, key_type):
    """nm-utils.c nm_utils_wep_key_valid."""
    if key is None:
        return False
    if key_type == 0:
        return valid_wep_key(key, 1) or valid_wep_key(key, 2)
    if key_type == 1:
        if len(key) in (10, 26):
            return all(c in string.hexdigits for c in key)
        if len(key) in (5, 13):
            return all(c.isascii() and c.isprintable() for c in key)
        return False
    return 0 < len(key.encode()) <= 64


def valid_wpa_psk(psk):
    """nm-utils.c nm_utils_wpa_psk_valid."""
    if psk is None or not 8 <= len(psk.encode()) <= 64:
        return False
    return len(psk) != 64 or all(c in string.hexdigits for c in psk)


def ap_security_compatible(conn, flags, wpa, rsn):
    """libnm-core nm_setting_wireless_ap_security_compatible, for the key management
    this world has (no dynamic WEP)."""
    wsec = conn.get('802-11-wireless-security')
    if wsec is None:
        return not (flags & nm.AP_FLAGS_PRIVACY) and not wpa and not rsn
    key_mgmt = wsec.get('key-mgmt')
    if key_mgmt == 'none':
        return bool(flags & nm.AP_FLAGS_PRIVACY) and not wpa and not rsn
    if key_mgmt == 'wpa-eap-suite-b-192':
        # Its cipher, GCMP-256, is not checked: NetworkManager does not know it.
        return bool(rsn & nm.SEC_KEY_MGMT_EAP_SUITE_B_192)
    needed = {'wpa-psk': nm.SEC_KEY_MGMT_PSK, 'wpa-eap': nm.SEC_KEY_MGMT_802_1X, 'sae': nm.SEC_KEY_MGMT_SAE,
              'owe': nm.SEC_KEY_MGMT_OWE}.get(key_mgmt)
    if needed is None or not (wpa | rsn) & needed:
        return False
    pairwise = wsec.get('pairwise', [])
    if pairwise and not any((wpa | rsn) & _PAIRWISE_FLAGS[c] for c in pairwise):
        return False
    group = wsec.get('group', [])
    return not group or any((wpa | rsn) & _GROUP_FLAGS.get(c, 0) for c in group)


class Outcome:
    """What happens when the supplicant tries an access point."""
    NOT_SELECTED = 'not-selected'          # the BSS never matches the network block: it keeps scanning
    AUTH_REJECTED = 'auth-rejected'        # the authentication frames are refused (WEP shared key, SAE)
    HANDSHAKE_FAILED = 'handshake-failed'  # associated, the 4-way handshake fails: a wrong PSK
    EAP_FAILED = 'eap-failed'              # associated, 802.1X fails or no authentication server answers
    ASSOCIATED = 'associated'              # linked; traffic flows only if `traffic` is true


# `eap`: the supplicant's EAP status notifications on the way, as (status, parameter).
Attempt = collections.namedtuple('Attempt', 'outcome traffic eap', defaults=[()])


def try_association(ap, conn):
    """The Attempt of a station configured from `conn` meeting `ap` (a world access
    point in range)."""
    flags, wpa, rsn = ap.flags()
    wsec = conn.get('802-11-wireless-security')
    if not ap_security_compatible(conn, flags, wpa, rsn) or not _proto_offered(wsec, wpa, rsn):
        return Attempt(Outcome.NOT_SELECTED, False)
    key_mgmt = wsec.get('key-mgmt') if wsec else None
    if key_mgmt is None or key_mgmt == 'owe':
        return Attempt(Outcome.ASSOCIATED, True)
    if key_mgmt == 'none':
        return _wep(ap, wsec)
    if key_mgmt in ('wpa-eap', 'wpa-eap-suite-b-192'):
        if not ap.eap_methods:
            return Attempt(Outcome.EAP_FAILED, False)
        accepted, events = eap.authenticate(ap, conn.get('802-1x', {}))
        return Attempt(Outcome.ASSOCIATED if accepted else Outcome.EAP_FAILED, accepted, tuple(events))
    if key_mgmt == 'sae':
        if ap.passphrase is None or wsec.get('psk') != ap.passphrase:
            return Attempt(Outcome.AUTH_REJECTED, False)
        return Attempt(Outcome.ASSOCIATED, True)
    psk = wsec.get('psk')
    if psk is None or not valid_wpa_psk(psk) or derive_pmk(psk, ap.ssid) != ap.pmk():
        return Attempt(Outcome.HANDSHAKE_FAILED, False)
    return Attempt(Outcome.ASSOCIATED, True)


def _proto_offered(wsec, wpa, rsn):
    protos = (wsec or {}).get('proto', [])
    if not protos or wsec.get('key-mgmt') in ('none', 'owe', 'sae'):
        return True
    return ('wpa' in protos and bool(wpa)) or ('rsn' in protos and bool(rsn))


def _wep(ap, wsec):
    index = wsec.get('wep-tx-keyidx', 0)
    key = wep_key_bytes(wsec.get(f'wep-key{index}'), wsec.get('wep-key-type', 0))
    right_key = index == ap.wep_index and key is not None and key == ap.wep_key()
    auth = wsec.get('auth-alg')
    # Without auth-alg the supplicant tries open system, then shared key when refused.
    shared = auth == 'shared' or (auth is None and ap.wep_auth == 'shared')
    if shared != (ap.wep_auth == 'shared'):
        return Attempt(Outcome.AUTH_REJECTED, False)
    if shared and not right_key:
        return Attempt(Outcome.AUTH_REJECTED, False)
    # Open system authenticates anybody; a wrong key shows only as traffic that never decrypts.
    return Attempt(Outcome.ASSOCIATED, right_key)
