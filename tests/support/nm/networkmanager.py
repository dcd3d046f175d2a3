"""A NetworkManager 1.42 for tests: a python-dbusmock template, loaded by path:

    /usr/bin/python3 -m dbusmock --system --template networkmanager.py \
        -p '{"state_dir": "/tmp/x/state", "world": "/tmp/x/world.json"}'

It serves org.freedesktop.NetworkManager as the daemon does for a Wi-Fi client and a
hotspot, over a world of access points with their real keys (fakenm/), and takes the
tests' control on com.kavlo.Zarnwell.TestWorld. Everything a call sets off is signalled
before its reply; what takes time waits for the test to advance the fake's own clock.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# pylint: disable=wrong-import-position
from fakenm import control, fake, nmconst  # noqa: E402

BUS_NAME = nmconst.BUS_NAME
MAIN_OBJ = nmconst.ROOT_PATH
MAIN_IFACE = nmconst.IFACE_OBJECT_MANAGER
SYSTEM_BUS = True


def load(mock, parameters):
    # dbusmock owns the name before this runs: Ready tells when it serves.
    control.TestWorld(fake.start(mock, parameters)).Ready()
