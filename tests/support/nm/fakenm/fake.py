"""The whole fake NetworkManager: the world, NetworkManager's objects on the bus, and the
rule that every consequence of a call is sent before the call's reply."""

import contextlib
import os
import time

from . import eap
from .agents import AgentManager
from .clock import VirtualClock
from .ethernet import EthernetDevice
from .hotspot import Hotspots
from .manager import Manager
from .nmobject import ObjectManagerRoot
from .policy import Policy
from .settings import Settings
from .supplicant import Supplicant
from .wifi import WifiDevice
from .world import StateFolder

# What time(NULL) says at virtual time 0: the real time the fake starts, so that
# what it writes with wall-clock times (dnsmasq's lease expiries) reads right to
# a program that compares them with the real clock.
WALL_CLOCK_BASE_S = int(time.time())
BOOT_OFFSET_MS = 30000          # NetworkManager came up half a minute after the machine booted


class FakeNetworkManager:
    def __init__(self, main, parameters):
        self.bus_name = main.bus_name
        self.bus = main.bus_name.get_bus()
        self.logfile = main.logfile
        self.state = StateFolder(parameters['state_dir'])
        self.world = self.state.load_world(parameters.get('world'))
        self.clock = VirtualClock(self.world.now_ms)
        self.calls = []
        self.client_users = {}  # a client's unique bus name -> the user it runs as
        self._ids = {}
        self._idle = []
        self._depth = 0
        self.devices = []
        self.object_manager = ObjectManagerRoot(main, self)
        self.policy = Policy(self)
        self.hotspots = Hotspots(self)
        self.supplicant = Supplicant(self.bus)
        with self.operation():
            self.settings = Settings(self)
            # NetworkManager takes its name first and exports its objects as
            # it makes them: a client that came early finds no agent manager.
            late = self.world.agent_manager_ms
            self.agents = AgentManager(self, exported=not late)
            if late:
                self.clock.schedule(late, self.agents.export)
            self.manager = Manager(self)
            self.settings.load_stored()
            for hardware in self.world.wifi_devices:
                self.add_device(WifiDevice, hardware)
            for hardware in self.world.ethernet_devices:
                self.add_device(EthernetDevice, hardware)

    def key_opens(self, key, password):
        return eap.key_opens(self.world.access_points, key, password)

    def next_id(self, kind):
        self._ids[kind] = self._ids.get(kind, 0) + 1
        return self._ids[kind]

    def boottime_ms(self):
        """CLOCK_BOOTTIME, which LastScan and LastSeen count in."""
        return BOOT_OFFSET_MS + self.clock.now_ms

    def wall_clock(self):
        return WALL_CLOCK_BASE_S + self.clock.now_ms // 1000

    @contextlib.contextmanager
    def operation(self):
        """Wraps everything a call or a timer sets off: deferred work (NetworkManager's idle
        callbacks) runs to the end before the call returns."""
        self._depth += 1
        try:
            yield
        finally:
            self._depth -= 1
            if self._depth == 0:
                self._drain()

    def defer(self, callback):
        self._idle.append(callback)

    def _drain(self):
        self._depth += 1
        try:
            while self._idle:
                self._idle.pop(0)()
        finally:
            self._depth -= 1

    def advance(self, ms):
        def run(callback):
            with self.operation():
                callback()
            # NetworkManager's idle callbacks run before any later timer is due.
            self._drain()
        with self.operation():
            self.clock.advance(ms, run)
            self.world.now_ms = self.clock.now_ms
            self.state.save_world(self.world)

    def user_of(self, sender):
        """The user a client runs as (NetworkManager asks the bus for its uid)."""
        return self.client_users.get(str(sender), self.world.client_user)

    def uid_of(self, user):
        return 0 if user == 'root' else 1000 + sum(map(ord, user)) % 1000

    def record_call(self, message):
        self.calls.append((message.get_interface() or '', message.get_member() or '', message.get_path() or ''))

    # Devices come and go with the hardware

    def add_device(self, kind, hardware):
        device = kind(self, self.next_id('device'), hardware)
        self.devices.append(device)
        self.manager.devices_changed()
        self.manager.emit('org.freedesktop.NetworkManager', 'DeviceAdded', 'o', device.path)
        device.managed_changed()
        return device

    def remove_device(self, device):
        device.removed()
        self.devices.remove(device)
        self.manager.devices_changed()
        self.manager.emit('org.freedesktop.NetworkManager', 'DeviceRemoved', 'o', device.path)
        device.unexport()

    def world_changed(self):
        self.state.save_world(self.world)
        for device in self.devices:
            device.world_changed()


def start(main, parameters):
    """The template's entry: NetworkManager as it comes up with its saved state, on
    dbusmock's main object (the ObjectManager at /org/freedesktop)."""
    os.makedirs(parameters['state_dir'], exist_ok=True)
    return FakeNetworkManager(main, parameters)
