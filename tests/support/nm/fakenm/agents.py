"""Secret agents and the secrets requests NetworkManager sends them
(nm-agent-manager.c, nm-secret-agent.c, nm-settings-connection.c)."""

import re

import dbus
import dbus.service

from . import nmconst as nm
from . import profile as prof
from .dbustypes import from_dbus
from .nmobject import NMObject, dbus_error

AGENT_PATH = '/org/freedesktop/NetworkManager/SecretAgent'
AGENT_CALL_TIMEOUT_MS = 120000  # nm-secret-agent.c: GetSecrets waits two minutes for an agent
_NO_DBUS_TIMEOUT = 2147483.0     # the wait is the virtual clock's, not the bus's


class Agent:
    def __init__(self, owner, identifier, serial):
        self.owner = owner
        self.identifier = identifier
        self.serial = serial


def _valid_identifier(identifier):
    """nm-agent-manager.c validate_identifier: the message of its first complaint, or None."""
    if not 3 <= len(identifier) <= 255:
        return 'Identifier length not between 3 and 255 characters (inclusive)'
    if identifier.startswith('.') or identifier.endswith('.'):
        return "Identifier must not start or end with '.'"
    bad = re.search(r'[^A-Za-z0-9_.-]', identifier)
    if bad:
        return f"Identifier contains invalid character '{bad.group()}'"
    if '..' in identifier:
        return "Identifier contains two '.' characters in sequence"
    return None


class AgentManager(NMObject):
    def __init__(self, fake, exported=True):
        self.agents = []
        self.version_id = 1
        self.requests = []
        self._serial = 0
        self._owner_watches = {}  # an agent's bus name -> the watch that sees it leave
        super().__init__(fake, nm.AGENT_MANAGER_PATH, {nm.IFACE_AGENT_MANAGER: {}}, exported)

    @dbus.service.method(nm.IFACE_AGENT_MANAGER, in_signature='s', out_signature='', sender_keyword='sender')
    def Register(self, identifier, sender=None):
        self.register(sender, str(identifier))

    @dbus.service.method(nm.IFACE_AGENT_MANAGER, in_signature='su', out_signature='', sender_keyword='sender')
    def RegisterWithCapabilities(self, identifier, _capabilities, sender=None):
        self.register(sender, str(identifier))

    @dbus.service.method(nm.IFACE_AGENT_MANAGER, in_signature='', out_signature='', sender_keyword='sender')
    def Unregister(self, sender=None):
        agent = next((a for a in self.agents if a.owner == sender), None)
        if agent is None:
            raise dbus_error(nm.ERR_AGENT_MANAGER + '.NotRegistered', 'Caller is not registered as an Agent')
        with self.fake.operation():
            self._remove(agent)

    def register(self, owner, identifier):
        problem = _valid_identifier(identifier)
        if problem:
            raise dbus_error(nm.ERR_AGENT_MANAGER + '.InvalidIdentifier', problem)
        # Every client here runs as the same user, so one identifier is one agent.
        if any(a.identifier == identifier for a in self.agents):
            raise dbus_error(nm.ERR_AGENT_MANAGER + '.PermissionDenied',
                             'An agent with this ID is already registered for this user.')
        with self.fake.operation():
            self._serial += 1
            agent = Agent(owner, identifier, self._serial)
            self.agents.append(agent)
            self.version_id += 1
            if owner not in self._owner_watches:
                self._owner_watches[owner] = self.fake.bus.watch_name_owner(
                    owner, lambda new, o=owner: self._owner_changed(o, new))
            for request in self.requests:
                request.add_agent(agent)
            self.fake.policy.agent_registered()

    def _owner_changed(self, owner, new_owner):
        if new_owner:
            return
        with self.fake.operation():
            for agent in [a for a in self.agents if a.owner == owner]:
                self._remove(agent)

    def _remove(self, agent):
        self.agents.remove(agent)
        if not any(a.owner == agent.owner for a in self.agents):
            self._owner_watches.pop(agent.owner).cancel()
        for request in list(self.requests):
            request.remove_agent(agent)

    def ordered_agents(self, requester=None):
        """Agents in the order NetworkManager asks them (nm-agent-manager.c agent_compare_func):
        the agent of the process the request came from first, then the most recently started
        (all share one user and session here). A desktop's agent is always another process than
        the one that activates, so the requester's process is told by its D-Bus connection."""
        return sorted(self.agents, key=lambda a: (a.owner != requester, -a.serial))

    def get_secrets(self, connection, setting_name, flags, callback, requester=None):
        request = SecretsRequest(self, connection, setting_name, flags, callback, requester)
        connection.last_secret_agent_version_id = self.version_id
        request.start()
        return request

    def save_secrets(self, connection):
        """nm-settings.c send_agent_owned_secrets: agents keep the agent-owned ones. Asked one
        after another, the first that says it saved them ends the request
        (nm-agent-manager.c _con_save_request_done)."""
        owned = prof.without_secrets(connection.profile, keep=lambda f: f & nm.SECRET_AGENT_OWNED)
        self._ask_agents('SaveSecrets', prof.to_dbus_settings(owned, with_secrets=True), connection.path,
                         until_done=True)

    def delete_secrets(self, connection):
        """nm-agent-manager.c _con_del_request_done: every agent is told, whatever each answers."""
        self._ask_agents('DeleteSecrets', prof.to_dbus_settings(connection.profile), connection.path,
                         until_done=False)

    def _ask_agents(self, method, settings, path, until_done):
        pending = self.ordered_agents()

        def next_agent():
            if not pending:
                return
            agent = pending.pop(0)
            self.fake.bus.call_async(agent.owner, AGENT_PATH, nm.IFACE_SECRET_AGENT, method, 'a{sa{sv}}o',
                                     (settings, dbus.ObjectPath(path)),
                                     lambda *_: None if until_done else next_agent(), lambda *_: next_agent())
        next_agent()


class SecretsRequest:
    """One request for a setting's secrets; `callback(secrets, agent_owner, error)` runs once:
    secrets a dict {setting: {name: value}}, error a DBusException."""

    def __init__(self, manager, connection, setting_name, flags, callback, requester=None):
        self.manager = manager
        self.requester = requester
        self.fake = manager.fake
        self.connection = connection
        self.setting_name = setting_name
        self.flags = flags
        self.callback = callback
        self.pending = []
        self.current = None
        self.call = None
        self.timer = None
        self.done = False

    def start(self):
        existing = prof.secrets_where(self.connection.profile, prof.system_owned)
        if self._complete_early(existing):
            return
        if not self.flags & nm.GET_SECRETS_ONLY_SYSTEM:
            self.pending = self.manager.ordered_agents(self.requester)
        if self.flags & nm.GET_SECRETS_NO_ERRORS and not self.pending:
            self._finish(existing, None, None)
            return
        self.manager.requests.append(self)
        self._next_agent()

    def _complete_early(self, existing):
        """nm-agent-manager.c _con_get_try_complete_early: stored secrets may be enough."""
        if not existing.get(self.setting_name):
            return False
        tmp = prof.without_secrets(self.connection.profile, keep=lambda f: True)
        prof.merge_secrets(tmp, existing)
        if self.flags & nm.GET_SECRETS_ONLY_SYSTEM or \
                prof.need_secrets(tmp, rerequest=bool(self.flags & nm.GET_SECRETS_REQUEST_NEW),
                                  key_opens=self.fake.key_opens) is None:
            self._finish(existing, None, None)
            return True
        return False

    def add_agent(self, agent):
        self.pending = sorted(self.pending + [agent], key=lambda a: (a.owner != self.requester, -a.serial))

    def remove_agent(self, agent):
        if agent is self.current:
            self._drop_current()
            self._next_agent()
        elif agent in self.pending:
            self.pending.remove(agent)

    def _next_agent(self):
        if not self.pending:
            self._finish(None, None, dbus_error(nm.ERR_AGENT_MANAGER + '.NoSecrets',
                                                'No agents were available for this request.'))
            return
        self.current = self.pending.pop(0)
        self.call = self.fake.bus.call_async(
            self.current.owner, AGENT_PATH, nm.IFACE_SECRET_AGENT, 'GetSecrets', 'a{sa{sv}}osasu',
            (prof.to_dbus_settings(self._connection_for_agent(), with_secrets=True),
             dbus.ObjectPath(self.connection.path),
             # Wi-Fi asks with no hints (nm-device-wifi.c wifi_secrets_get_secrets).
             self.setting_name, dbus.Array([], signature='s'), dbus.UInt32(self.flags)),
            lambda secrets, agent=self.current: self._agent_replied(agent, secrets, None),
            lambda error, agent=self.current: self._agent_replied(agent, None, error),
            timeout=_NO_DBUS_TIMEOUT)
        self.timer = self.fake.clock.schedule(AGENT_CALL_TIMEOUT_MS, self._agent_timed_out)

    def _connection_for_agent(self):
        """nm-agent-manager.c _con_get_request_start: with interaction allowed an agent that may
        modify the profile (every agent here: polkit says yes) gets its stored secrets too."""
        existing = prof.secrets_where(self.connection.profile, prof.system_owned)
        tmp = prof.without_secrets(self.connection.profile)
        if self.flags != nm.GET_SECRETS_NONE:
            prof.merge_secrets(tmp, existing)
        return tmp

    def _agent_timed_out(self):
        self.call.cancel()
        self._agent_replied(self.current, None, dbus_error('org.freedesktop.DBus.Error.NoReply', 'timed out'))

    def _agent_replied(self, agent, secrets, error):
        if agent is not self.current or self.done:
            return
        with self.fake.operation():
            self._drop_current(cancel=False)
            if error is not None:
                if error.get_dbus_name() == nm.ERR_SECRET_AGENT + '.UserCanceled':
                    self._finish(None, None, dbus_error(nm.ERR_AGENT_MANAGER + '.UserCanceled',
                                                        'User canceled the secrets request.'))
                else:
                    self._next_agent()
                return
            secrets = {str(s): {str(k): from_dbus(v) for k, v in values.items()}
                       for s, values in secrets.items()}
            if not secrets.get(self.setting_name):
                self._next_agent()
                return
            self._finish(secrets, agent.owner, None)

    def _drop_current(self, cancel=True):
        if self.timer:
            self.timer.cancel()
            self.timer = None
        if cancel and self.call is not None and self.current is not None:
            self.call.cancel()
            self.fake.bus.call_async(self.current.owner, AGENT_PATH, nm.IFACE_SECRET_AGENT, 'CancelGetSecrets', 'os',
                                     (dbus.ObjectPath(self.connection.path), self.setting_name),
                                     lambda *_: None, lambda *_: None)
        self.current = None
        self.call = None

    def cancel(self):
        """The activation that asked has gone (nm-agent-manager.c req_complete_cancel)."""
        if self.done:
            return
        self.done = True
        self._drop_current()
        if self in self.manager.requests:
            self.manager.requests.remove(self)

    def _finish(self, secrets, agent_owner, error):
        self.done = True
        if self in self.manager.requests:
            self.manager.requests.remove(self)
        self.callback(secrets, agent_owner, error)
