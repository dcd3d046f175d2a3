"""Automatic activation and its bookkeeping (nm-policy.c auto_activate_device,
device_state_changed, reset_connections_retries)."""

from . import nmconst as nm

RESET_RETRIES_MS = 300 * 1000  # nm-settings-connection.c AUTOCONNECT_RESET_RETRIES_TIMER


class Policy:
    def __init__(self, fake):
        self.fake = fake
        self.pending = set()

    def schedule_check(self, device):
        """nm-policy.c schedule_activate_check: an idle check of one device."""
        if device in self.pending:
            return
        self.pending.add(device)
        self.fake.defer(lambda: self._auto_activate(device))

    def schedule_all(self):
        for device in self.fake.devices:
            self.schedule_check(device)

    def _by_priority(self):
        """Profiles in nm-settings.c order: autoconnect-priority, then the newest timestamp."""
        return sorted(self.fake.settings.connections,
                      key=lambda c: (-c.profile['connection'].get('autoconnect-priority', 0), -(c.timestamp or 0)))

    def best_connection(self, device, user_request):
        return next((c for c in self._by_priority()
                     if device.connection_available(c.profile, user_request) is None), None)

    def _auto_activate(self, device):
        self.pending.discard(device)
        if device not in self.fake.devices or not device.autoconnect_allowed():
            return
        for connection in self._by_priority():
            if connection.autoconnect_blocked() or not connection.autoconnect():
                continue
            if device.connection_available(connection.profile, user_request=False) is not None:
                continue
            specific = None
            if hasattr(device, 'best_ap_for') and connection.profile.get('802-11-wireless', {}).get('mode') != 'ap':
                # nm-device-wifi.c can_auto_connect: only with a compatible access point in the list.
                ap = device.best_ap_for(connection.profile)
                if ap is None:
                    continue
                specific = ap.path
            self.fake.manager.activate(connection, device, specific, user_requested=False)
            return

    def device_state_changed(self, device, new, old, reason):
        connection = device.act.settings_connection if device.act is not None else None
        if new == nm.DEV_FAILED and connection is not None and nm.DEV_PREPARE <= old <= nm.DEV_ACTIVATED:
            self._activation_failed(connection, reason)
        elif new == nm.DEV_ACTIVATED and connection is not None:
            connection.reset_retries()
        elif new == nm.DEV_DEACTIVATING and connection is not None and reason == nm.REASON_USER_REQUESTED:
            connection.blocked.add('user-request')
        elif new == nm.DEV_IP_CONFIG and connection is not None:
            connection.blocked.clear()
        if new == nm.DEV_DISCONNECTED:
            self.schedule_check(device)

    def _activation_failed(self, connection, reason):
        """A profile that failed is not chosen over and over: no secrets blocks it unless an agent
        came since it asked; otherwise one try fewer, none left blocks it for five minutes."""
        if reason == nm.REASON_NO_SECRETS:
            asked = connection.last_secret_agent_version_id
            if asked == 0 or asked == self.fake.agents.version_id:
                connection.blocked.add('no-secrets')
                return
        tries = connection.retries_left()
        if tries > 0:
            connection.retries = tries - 1
            if connection.retries == 0:
                connection.blocked_until_ms = self.fake.clock.now_ms + RESET_RETRIES_MS
                self.fake.clock.schedule(RESET_RETRIES_MS, lambda: self._reset_retries(connection))

    def _reset_retries(self, connection):
        with self.fake.operation():
            if connection.blocked_until_ms is not None and connection.blocked_until_ms <= self.fake.clock.now_ms:
                connection.reset_retries()
                self.schedule_all()

    def connection_changed(self, connection):
        """nm-policy.c connection_added / connection_updated."""
        for device in self.fake.devices:
            device.recheck_available_connections()
        self.schedule_all()

    def agent_registered(self):
        """nm-policy.c secret_agent_registered: profiles blocked for want of secrets try again."""
        for connection in self.fake.settings.connections:
            if 'no-secrets' in connection.blocked:
                connection.blocked.discard('no-secrets')
                connection.reset_retries()
        self.schedule_all()
