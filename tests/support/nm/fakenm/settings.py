"""Settings and Settings.Connection: saved profiles, their storage in the state folder
(what survives a restart of NetworkManager, as keyfiles do) and their secrets."""

import copy
import json
import os

import dbus
import dbus.service

from . import nmconst as nm
from . import profile as prof
from .nmobject import NMObject, dbus_error

DEFAULT_AUTOCONNECT_RETRIES = 4  # connection.autoconnect-retries -1 with no default configured


def _settings_error(code, message):
    return dbus_error(f'{nm.ERR_SETTINGS}.{code}', message)


def _require_modify(fake):
    """nm-settings.c pk_add_cb and the update and delete checks: profiles for everybody
    need settings.modify.system."""
    fake.manager.require('org.freedesktop.NetworkManager.settings.modify.system', 'Insufficient privileges',
                         nm.ERR_SETTINGS)


def visible_to(profile, user):
    """nm-auth-utils.c nm_auth_is_subject_in_acl: root gets a free pass; a profile with
    permissions is only for the users they name ("user:NAME" or "user:NAME:")."""
    permissions = profile['connection'].get('permissions', [])
    return user == 'root' or not permissions or any(
        str(p).startswith('user:') and str(p).split(':')[1] == user for p in permissions)


def _require_visible(fake, profile, sender):
    user = fake.user_of(sender)
    if not visible_to(profile, user):
        raise _settings_error('PermissionDenied', f'uid {fake.uid_of(user)} has no permission to perform this operation')


def _encode(value):
    if isinstance(value, bytes):
        return {'bytes': value.hex()}
    if isinstance(value, dict):
        return {k: _encode(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [_encode(v) for v in value]
    return value


def _decode(value):
    if isinstance(value, dict):
        if set(value) == {'bytes'}:
            return bytes.fromhex(value['bytes'])
        return {k: _decode(v) for k, v in value.items()}
    if isinstance(value, list):
        return [_decode(v) for v in value]
    return value


class SettingsConnection(NMObject):
    SIGNALS = {nm.IFACE_CONNECTION: {'Updated': '', 'Removed': ''}}

    def __init__(self, fake, path, profile, unsaved, volatile):
        self.fake = fake
        self.profile = profile
        self.unsaved = unsaved
        self.volatile = volatile
        self.blocked = set()          # autoconnect blocked reasons: 'user-request', 'failed', 'no-secrets'
        self.retries = None           # autoconnect tries left; None until first counted
        self.blocked_until_ms = None
        self.last_secret_agent_version_id = 0
        state = fake.state.connection_state(self.uuid)
        self.timestamp = state.get('timestamp')
        self.seen_bssids = state.get('seen-bssids', [])
        super().__init__(fake, path, {nm.IFACE_CONNECTION: self._props()})

    @property
    def uuid(self):
        return self.profile['connection']['uuid']

    @property
    def id(self):
        return self.profile['connection']['id']

    @property
    def type(self):
        return self.profile['connection']['type']

    def _props(self):
        flags = (nm.CONNECTION_FLAG_UNSAVED if self.unsaved else 0) | \
            (nm.CONNECTION_FLAG_VOLATILE if self.volatile else 0)
        return {'Unsaved': self.unsaved, 'Flags': flags, 'Filename': '' if self.unsaved else self.filename()}

    def filename(self):
        return os.path.join(self.fake.state.connections_dir, self.uuid + '.json')

    def autoconnect(self):
        return self.profile['connection'].get('autoconnect', True)

    # Storage

    def store(self):
        """Writes the profile with the secrets NetworkManager keeps itself (flags 0 or 4)."""
        stored = prof.without_secrets(self.profile, keep=prof.system_owned)
        with open(self.filename(), 'w', encoding='utf-8') as f:
            json.dump(_encode(stored), f, indent=1)

    def unstore(self):
        if os.path.exists(self.filename()):
            os.remove(self.filename())

    def set_persistence(self, unsaved, volatile, drop_file=False):
        """Saved profiles are written; an unsaved one leaves the file it had (NetworkManager
        reads that again at its next start) unless it is to live in memory only."""
        self.unsaved = unsaved
        self.volatile = volatile
        if not unsaved:
            self.store()
        elif drop_file:
            self.unstore()
        self.update(nm.IFACE_CONNECTION, **self._props())

    def record_timestamp(self, timestamp):
        self.timestamp = timestamp
        self.fake.state.set_connection_state(self.uuid, timestamp=timestamp)

    def add_seen_bssid(self, bssid):
        if bssid and bssid not in self.seen_bssids:
            self.seen_bssids.append(bssid)
            self.fake.state.set_connection_state(self.uuid, **{'seen-bssids': self.seen_bssids})

    # Autoconnect bookkeeping (nm-settings-connection.c autoconnect_*)

    def retries_left(self):
        if self.retries is None:
            configured = self.profile['connection'].get('autoconnect-retries', -1)
            self.retries = DEFAULT_AUTOCONNECT_RETRIES if configured == -1 else configured
        return self.retries

    def autoconnect_blocked(self):
        """Blocked for a reason, or out of tries (autoconnect-retries 0 means no limit)."""
        unlimited = self.profile['connection'].get('autoconnect-retries', -1) == 0
        return bool(self.blocked) or (self.retries_left() == 0 and not unlimited)

    def reset_retries(self):
        self.retries = None
        self.blocked_until_ms = None

    # D-Bus

    @dbus.service.method(nm.IFACE_CONNECTION, in_signature='', out_signature='a{sa{sv}}',
                         sender_keyword='sender')
    def GetSettings(self, sender=None):
        _require_visible(self.fake, self.profile, sender)
        # nm-settings-connection.c get_settings_auth_cb: NetworkManager's own record of when
        # the profile was last used and which BSSIDs it met stand in for the stored ones.
        settings = prof.to_dbus_settings(self.profile)
        settings['connection']['timestamp'] = dbus.UInt64(self.timestamp or 0)
        if self.seen_bssids and '802-11-wireless' in settings:
            settings['802-11-wireless']['seen-bssids'] = dbus.Array(self.seen_bssids, signature='s')
        return settings

    @dbus.service.method(nm.IFACE_CONNECTION, in_signature='s', out_signature='a{sa{sv}}',
                         async_callbacks=('reply', 'error'))
    def GetSecrets(self, setting_name, reply, error):
        """nm-settings-connection.c impl_settings_connection_get_secrets: stored secrets, and
        agents asked for more, errors swallowed."""
        setting_name = str(setting_name)
        if setting_name not in self.profile:
            error(dbus_error(f'{nm.ERR_CONNECTION}.SettingNotFound',
                             f"Connection didn't have requested setting '{setting_name}'."))
            return

        def done(secrets, agent_owner, failure):
            if failure is not None:
                error(failure)
                return
            self.take_secrets(setting_name, secrets, agent_owner, nm.GET_SECRETS_USER_REQUESTED)
            reply(prof.to_dbus_settings(self.profile, only_secrets=True))

        with self.fake.operation():
            self.fake.agents.get_secrets(self, setting_name,
                                         nm.GET_SECRETS_USER_REQUESTED | nm.GET_SECRETS_NO_ERRORS, done)

    def take_secrets(self, setting_name, secrets, agent_owner, flags):
        """nm-settings-connection.c get_secrets_done_cb: secrets an agent returned replace its
        agent-owned ones; with no interaction allowed, unsaved or not-required ones are refused
        and system-owned ones too (get_cmp_flags)."""
        if agent_owner is None:
            return
        required, forbidden = 0, 0
        if flags == nm.GET_SECRETS_NONE:
            required = nm.SECRET_AGENT_OWNED
            forbidden = nm.SECRET_NOT_SAVED | nm.SECRET_NOT_REQUIRED
        setting = self.profile.get(setting_name, {})
        for name in prof.SECRETS.get(setting_name, {}):
            if prof.secret_flags(self.profile, setting_name, name) & nm.SECRET_AGENT_OWNED:
                setting.pop(name, None)
        accepted = {}
        had_system = False
        for name, value in secrets.get(setting_name, {}).items():
            if name not in prof.SECRETS.get(setting_name, {}):
                continue
            flags_of = prof.secret_flags(self.profile, setting_name, name)
            if (flags_of & required) != required or flags_of & forbidden:
                continue
            accepted[name] = value
            had_system |= prof.system_owned(flags_of)
        setting.update(accepted)
        if had_system and not self.unsaved:
            self.store()

    @dbus.service.method(nm.IFACE_CONNECTION, in_signature='a{sa{sv}}', out_signature='',
                         sender_keyword='sender')
    def Update(self, settings, sender=None):
        _require_visible(self.fake, self.profile, sender)
        self._update(settings, unsaved=False, volatile=False)

    @dbus.service.method(nm.IFACE_CONNECTION, in_signature='a{sa{sv}}', out_signature='',
                         sender_keyword='sender')
    def UpdateUnsaved(self, settings, sender=None):
        _require_visible(self.fake, self.profile, sender)
        self._update(settings, unsaved=True, volatile=False)

    @dbus.service.method(nm.IFACE_CONNECTION, in_signature='a{sa{sv}}ua{sv}', out_signature='a{sv}',
                         sender_keyword='sender')
    def Update2(self, settings, flags, args, sender=None):
        _require_visible(self.fake, self.profile, sender)
        known = (nm.UPDATE2_TO_DISK | nm.UPDATE2_IN_MEMORY | nm.UPDATE2_IN_MEMORY_DETACHED |
                 nm.UPDATE2_IN_MEMORY_ONLY | nm.UPDATE2_VOLATILE | nm.UPDATE2_BLOCK_AUTOCONNECT |
                 nm.UPDATE2_NO_REAPPLY)
        if flags & ~known:
            raise _settings_error('InvalidArguments', 'Unknown flags')
        for key in args:
            if key not in ('plugin', 'version-id'):
                raise _settings_error('InvalidArguments', f"Unsupported argument '{key}'")
        in_memory = flags & (nm.UPDATE2_IN_MEMORY | nm.UPDATE2_IN_MEMORY_DETACHED | nm.UPDATE2_IN_MEMORY_ONLY)
        if flags & nm.UPDATE2_TO_DISK:
            unsaved = False
        elif in_memory or flags & nm.UPDATE2_VOLATILE:
            unsaved = True
        else:
            unsaved = self.unsaved
        self._update(settings if len(settings) else None, unsaved=unsaved,
                     volatile=bool(flags & nm.UPDATE2_VOLATILE),
                     drop_file=bool(flags & (nm.UPDATE2_IN_MEMORY_ONLY | nm.UPDATE2_VOLATILE)),
                     block_autoconnect=bool(flags & nm.UPDATE2_BLOCK_AUTOCONNECT))
        return dbus.Dictionary({}, signature='sv')

    def _update(self, settings, unsaved, volatile, drop_file=False, block_autoconnect=False):
        """nm-settings-connection.c settings_connection_update: new settings without secrets
        keep the secrets the profile had."""
        new = prof.validated(settings) if settings is not None else copy.deepcopy(self.profile)
        # nm-settings.c nm_settings_update_connection: the profile keeps its UUID, whatever came.
        new['connection']['uuid'] = self.uuid
        _require_modify(self.fake)
        with self.fake.operation():
            if not prof.secrets_where(new, lambda f: True):
                prof.merge_secrets(new, prof.secrets_where(self.profile, lambda f: True))
            elif 'no-secrets' in self.blocked:
                self.blocked.discard('no-secrets')
                self.reset_retries()
            self.profile = new
            if block_autoconnect:
                self.blocked.add('user-request')
            self.set_persistence(unsaved, volatile, drop_file)
            self.emit(nm.IFACE_CONNECTION, 'Updated', '')
            self.fake.agents.save_secrets(self)
            self.fake.policy.connection_changed(self)

    @dbus.service.method(nm.IFACE_CONNECTION, in_signature='', out_signature='',
                         sender_keyword='sender')
    def Delete(self, sender=None):
        _require_visible(self.fake, self.profile, sender)
        _require_modify(self.fake)
        with self.fake.operation():
            self.fake.settings.remove(self)

    @dbus.service.method(nm.IFACE_CONNECTION, in_signature='', out_signature='')
    def Save(self):
        with self.fake.operation():
            self.set_persistence(False, False)

    @dbus.service.method(nm.IFACE_CONNECTION, in_signature='', out_signature='')
    def ClearSecrets(self):
        with self.fake.operation():
            self.profile = prof.without_secrets(self.profile)
            if not self.unsaved:
                self.store()
            self.fake.agents.delete_secrets(self)
            self.emit(nm.IFACE_CONNECTION, 'Updated', '')


class Settings(NMObject):
    SIGNALS = {nm.IFACE_SETTINGS: {'NewConnection': 'o', 'ConnectionRemoved': 'o'}}

    def __init__(self, fake):
        self.connections = []
        self._next_index = 1
        super().__init__(fake, nm.SETTINGS_PATH,
                         {nm.IFACE_SETTINGS: {'Hostname': 'zarnwell-test', 'CanModify': True}})

    def load_stored(self):
        """The saved profiles, as NetworkManager reads its keyfiles at start."""
        folder = self.fake.state.connections_dir
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                self.add(_decode(json.load(f)), unsaved=False, volatile=False, store=False)

    def by_path(self, path):
        return next((c for c in self.connections if c.path == path), None)

    def by_uuid(self, uuid):
        return next((c for c in self.connections if c.uuid == uuid), None)

    def add(self, profile, unsaved, volatile, store=True, block_autoconnect=False):
        if self.by_uuid(profile['connection']['uuid']):
            raise _settings_error('UuidExists', 'A connection with this UUID already exists')
        path = f'{nm.SETTINGS_PATH}/{self._next_index}'
        self._next_index += 1
        connection = SettingsConnection(self.fake, path, profile, unsaved, volatile)
        if store and not unsaved:
            connection.store()
        if block_autoconnect:
            connection.blocked.add('user-request')
        self.connections.append(connection)
        self.update(nm.IFACE_SETTINGS, Connections=[c.path for c in self.connections])
        self.emit(nm.IFACE_SETTINGS, 'NewConnection', 'o', dbus.ObjectPath(path))
        self.fake.agents.save_secrets(connection)
        self.fake.policy.connection_changed(connection)
        return connection

    def remove(self, connection):
        self.fake.manager.deactivate_for_removal(connection)
        self.connections.remove(connection)
        connection.unstore()
        self.fake.state.forget_connection(connection.uuid)
        self.fake.agents.delete_secrets(connection)
        self.update(nm.IFACE_SETTINGS, Connections=[c.path for c in self.connections])
        connection.emit(nm.IFACE_CONNECTION, 'Removed', '')
        self.emit(nm.IFACE_SETTINGS, 'ConnectionRemoved', 'o', dbus.ObjectPath(connection.path))
        connection.unexport()
        for device in self.fake.devices:
            device.recheck_available_connections()

    @dbus.service.method(nm.IFACE_SETTINGS, in_signature='', out_signature='ao')
    def ListConnections(self):
        return dbus.Array([c.path for c in self.connections], signature='o')

    @dbus.service.method(nm.IFACE_SETTINGS, in_signature='s', out_signature='o', sender_keyword='sender')
    def GetConnectionByUuid(self, uuid, sender=None):
        """nm-settings.c impl_settings_get_connection_by_uuid: another user's profile is
        there, and refused."""
        connection = self.by_uuid(str(uuid))
        if connection is None:
            raise _settings_error('InvalidConnection', 'No connection with the UUID was found.')
        _require_visible(self.fake, connection.profile, sender)
        return dbus.ObjectPath(connection.path)

    @dbus.service.method(nm.IFACE_SETTINGS, in_signature='a{sa{sv}}', out_signature='o', sender_keyword='sender')
    def AddConnection(self, settings, sender=None):
        return self._add_dbus(settings, unsaved=False, sender=sender).path

    @dbus.service.method(nm.IFACE_SETTINGS, in_signature='a{sa{sv}}', out_signature='o', sender_keyword='sender')
    def AddConnectionUnsaved(self, settings, sender=None):
        return self._add_dbus(settings, unsaved=True, sender=sender).path

    @dbus.service.method(nm.IFACE_SETTINGS, in_signature='a{sa{sv}}ua{sv}', out_signature='oa{sv}', sender_keyword='sender')
    def AddConnection2(self, settings, flags, args, sender=None):
        """nm-settings.c impl_settings_add_connection2."""
        if flags & ~(nm.ADD2_TO_DISK | nm.ADD2_IN_MEMORY | nm.ADD2_BLOCK_AUTOCONNECT):
            raise _settings_error('InvalidArguments', 'Unknown flags')
        if not flags & (nm.ADD2_TO_DISK | nm.ADD2_IN_MEMORY):
            raise _settings_error('InvalidArguments', 'Requires either to-disk (0x1) or in-memory (0x2) flags')
        if flags & nm.ADD2_TO_DISK and flags & nm.ADD2_IN_MEMORY:
            raise _settings_error('InvalidArguments', 'Cannot set to-disk (0x1) and in-memory (0x2) flags together')
        for key in args:
            if key != 'plugin':
                raise _settings_error('InvalidArguments', f"Unsupported argument '{key}'")
        connection = self._add_dbus(settings, unsaved=bool(flags & nm.ADD2_IN_MEMORY),
                                    block_autoconnect=bool(flags & nm.ADD2_BLOCK_AUTOCONNECT), sender=sender)
        return dbus.ObjectPath(connection.path), dbus.Dictionary({}, signature='sv')

    def _add_dbus(self, settings, unsaved, block_autoconnect=False, sender=None):
        profile = prof.validated(settings)
        # nm-settings.c: a client adds only a profile it may see itself.
        _require_visible(self.fake, profile, sender)
        _require_modify(self.fake)
        with self.fake.operation():
            return self.add(profile, unsaved=unsaved, volatile=False, block_autoconnect=block_autoconnect)
