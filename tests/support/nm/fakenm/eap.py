"""An access point's 802.1X server met by the supplicant's EAP peer: whether the
authentication succeeds, and the EAP status notifications wpa_supplicant 2.10 sends
on the way (eap.c eap_notify_status, eap_peer_sm_tls_event; tls_openssl.c
tls_verify_cb). The sequences are the ones wpa_supplicant 2.10 sent against hostapd
2.10's EAP server. Certificates and keys are files whose bytes are compared, never
parsed."""

# EAP type names as wpa_supplicant registers its methods (eap_peap.c, eap_ttls.c, eap_tls.c)
NAMES = {'peap': 'PEAP', 'ttls': 'TTLS', 'tls': 'TLS'}
# PEAP carries EAP methods inside: a phase2-auth that names none (eap_peer_get_type
# knows no PAP, CHAP or MSCHAP) fails the method's start (eap_peer_select_phase2_methods).
_NOT_EAP = {'pap', 'chap', 'mschap'}
# OpenSSL's X509_verify_cert_error_string for a chain whose root is not trusted: the
# server sends its chain up to its root (as hostapd does).
UNTRUSTED_CHAIN = 'self-signed certificate in certificate chain'


def file_bytes(path):
    try:
        with open(path, 'rb') as f:
            return f.read()
    except OSError:
        return None


def cert_bytes(value):
    """A certificate or key property's data: the file a file:// path names (None when
    unreadable), else the value itself (nm-setting-8021x.c: the blob scheme)."""
    if value is None:
        return None
    prefix = b'file://'
    if value.startswith(prefix):
        return file_bytes(value[len(prefix):].rstrip(b'\0').decode())
    return value


def suffix_matches(name, match, full):
    """tls_openssl.c tls_match_suffix: any of the ';'-separated alternatives, case
    insensitive; a suffix ends on a label boundary (domain_suffix_match)."""
    name = name.lower()
    for alternative in match.lower().split(';'):
        if not alternative:
            continue
        if name == alternative or (not full and name.endswith('.' + alternative)):
            return True
    return False


def authenticate(ap, dot1x):
    """(accepted, [(status, parameter), ...]) for a supplicant configured from the
    profile's 802-1x setting `dot1x` meeting `ap`'s server, which answers."""
    events = [('started', '')]
    method = _negotiate(ap.eap_methods, dot1x.get('eap', []), events)
    if method is None or not _method_starts(ap, method, dot1x):
        events.append(('completion', 'failure'))
        return False, events
    refusal = _server_refused(ap, dot1x)
    if refusal:
        events += [('remote certificate verification', refusal[0]), ('local TLS alert', refusal[1])]
        events.append(('completion', 'failure'))
        return False, events
    events.append(('remote certificate verification', 'success'))
    accepted = _client_accepted(ap, method, dot1x)
    events.append(('completion', 'success' if accepted else 'failure'))
    return accepted, events


def _negotiate(server_methods, client_methods, events):
    """The server proposes its first method; a peer that does not allow it refuses it and
    names its own in the Nak, of which the server takes the first it speaks (eap.c
    SM_STATE(EAP, GET_METHOD))."""
    if not server_methods:
        return None
    first = server_methods[0]
    if first in client_methods:
        events.append(('accept proposed method', NAMES[first]))
        return first
    events.append(('refuse proposed method', NAMES[first]))
    method = next((m for m in server_methods if m in client_methods), None)
    if method is not None:
        events.append(('accept proposed method', NAMES[method]))
    return method


def _method_starts(ap, method, dot1x):
    """Whether the method's init loads what it needs: the CA file, and for TLS the client
    certificate and a key that opens with its password (eap_tls_common.c
    eap_peer_tls_ssl_init); a failed start sends a Nak and the server gives up."""
    if 'ca-cert' in dot1x and cert_bytes(dot1x['ca-cert']) is None:
        return False
    if method == 'peap' and dot1x.get('phase2-auth') in _NOT_EAP:
        return False
    if method != 'tls':
        return True
    cert = cert_bytes(dot1x.get('client-cert'))
    key = cert_bytes(dot1x.get('private-key'))
    if cert is None or key is None or not key_opens([ap], key, dot1x.get('private-key-password')):
        return False
    # A certificate the world does not list comes with its key; a listed one needs its own.
    pair = next((c for c in ap.eap_client_certs if file_bytes(c['cert']) == cert), None)
    return pair is None or key == file_bytes(pair['key'])


def key_opens(access_points, key, password):
    """Whether a private key's data opens with `password`: the world knows the keys of the
    client certificates its servers accept and their passwords; any other key is taken as
    one without a password, which opens with any."""
    if key is None:
        return False
    for ap in access_points:
        for pair in ap.eap_client_certs:
            if file_bytes(pair['key']) == key:
                return (password or '') == pair.get('key_password', '')
    return True


def _server_refused(ap, dot1x):
    """tls_openssl.c tls_verify_cb: the chain against the CAs given (none given: not
    checked), then the name against domain-suffix-match and domain-match; (reason,
    the alert OpenSSL sends) or None."""
    ca = cert_bytes(dot1x.get('ca-cert'))
    system = dot1x.get('system-ca-certs', False)
    if ca is not None or system:
        trusted = (ca is not None and ca == file_bytes(ap.eap_ca_cert)) or (system and ap.eap_ca_in_system)
        if not trusted:
            return UNTRUSTED_CHAIN, 'unknown CA'
    # The callback fails the chain with no OpenSSL error set: the alert is an internal error.
    if 'domain-suffix-match' in dot1x and not suffix_matches(ap.eap_server_name, dot1x['domain-suffix-match'], False):
        return 'Domain suffix mismatch', 'internal error'
    if 'domain-match' in dot1x and not suffix_matches(ap.eap_server_name, dot1x['domain-match'], True):
        return 'Domain mismatch', 'internal error'
    return None


def _client_accepted(ap, method, dot1x):
    """The server's judgement inside the tunnel (PEAP: EAP-MSCHAPv2; TTLS: PAP or
    MSCHAPv2) or of the client certificate (TLS)."""
    if method == 'tls':
        cert = cert_bytes(dot1x.get('client-cert'))
        return any(file_bytes(c['cert']) == cert for c in ap.eap_client_certs)
    inner = dot1x.get('phase2-auth')
    # PEAP reads only "auth=": with phase2-autheap it allows every inner EAP method.
    if method == 'peap' and inner is None:
        inner = 'mschapv2'
    if inner != 'mschapv2' and not (method == 'ttls' and inner == 'pap'):
        return False
    password = ap.eap_users.get(dot1x.get('identity'))
    return password is not None and password == dot1x.get('password')
