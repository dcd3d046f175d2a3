#!/usr/bin/python3
"""Writes every image of an icon file as a PNG into a hicolor icon theme:

    /usr/bin/python3 tools/skin/icons.py Skin/main.ico out/hicolor zarnwell

gives out/hicolor/16x16/apps/zarnwell.png and one folder for each other size
the icon holds. The build runs it on the shipped main icon, so the desktop's
menus show the same pictures as the program's windows.
"""

import os
import sys

from PIL import Image


def main():
    icon_path, theme, name = sys.argv[1:4]
    icon = Image.open(icon_path)
    for size in sorted(icon.info["sizes"]):
        icon.size = size
        folder = os.path.join(theme, f"{size[0]}x{size[1]}", "apps")
        os.makedirs(folder, exist_ok=True)
        icon.convert("RGBA").save(os.path.join(folder, name + ".png"), "PNG")


if __name__ == "__main__":
    main()
