"""Plain Python values to D-Bus values of a given signature and back, so every value
the fake sends carries exactly the type NetworkManager declares."""

import dbus

_SCALARS = {
    'y': dbus.Byte, 'b': dbus.Boolean, 'n': dbus.Int16, 'q': dbus.UInt16,
    'i': dbus.Int32, 'u': dbus.UInt32, 'x': dbus.Int64, 't': dbus.UInt64,
    'd': dbus.Double, 's': dbus.String, 'o': dbus.ObjectPath, 'g': dbus.Signature,
}


def split_signature(signature):
    """The complete types of a signature, in order ('sa{sv}as' -> ['s', 'a{sv}', 'as'])."""
    return [str(t) for t in dbus.Signature(signature)]


def _struct_members(signature):
    return split_signature(signature[1:-1])


def to_dbus(signature, value):
    """`value` as a D-Bus value of the one complete type `signature`."""
    if signature in _SCALARS:
        return _SCALARS[signature](value)
    if signature == 'v':
        return value
    if signature.startswith('a{'):
        key_sig, value_sig = split_signature(signature[2:-1])
        return dbus.Dictionary({to_dbus(key_sig, k): to_dbus(value_sig, v) for k, v in value.items()},
                               signature=key_sig + value_sig)
    if signature.startswith('a'):
        element = signature[1:]
        if element == 'y':
            return dbus.Array([dbus.Byte(b) for b in bytes(value)], signature='y')
        return dbus.Array([to_dbus(element, v) for v in value], signature=element)
    if signature.startswith('('):
        members = _struct_members(signature)
        return dbus.Struct([to_dbus(s, v) for s, v in zip(members, value)], signature=''.join(members))
    raise ValueError('unsupported signature ' + signature)


def from_dbus(value):
    """A D-Bus value as plain Python: bytes for byte arrays, lists, dicts, ints, strs."""
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Byte, dbus.Int16, dbus.UInt16, dbus.Int32, dbus.UInt32, dbus.Int64,
                          dbus.UInt64)):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath, dbus.Signature)):
        return str(value)
    if isinstance(value, dbus.ByteArray):
        return bytes(value)
    if isinstance(value, dbus.Array):
        if value.signature == 'y':
            return bytes(int(b) for b in value)
        return [from_dbus(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {from_dbus(k): from_dbus(v) for k, v in value.items()}
    if isinstance(value, dbus.Struct):
        return tuple(from_dbus(v) for v in value)
    return value


def signature_of(value):
    """The D-Bus signature a value received from the bus carries."""
    if isinstance(value, dbus.Array):
        if value.signature:
            return 'a' + str(value.signature)
        return 'a' + signature_of(value[0]) if len(value) else 'av'
    if isinstance(value, dbus.Dictionary):
        return 'a{' + str(value.signature) + '}' if value.signature else 'a{sv}'
    if isinstance(value, dbus.ByteArray):
        return 'ay'
    if isinstance(value, dbus.Struct):
        return '(' + ''.join(signature_of(v) for v in value) + ')'
    for sig, kind in _SCALARS.items():
        if type(value) is kind:  # pylint: disable=unidiomatic-typecheck
            return sig
    return dbus.lowlevel.Message.guess_signature(value)
