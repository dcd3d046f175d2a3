#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/framework/CSurface.h"

class CMenu;
class CWindow;

// The notification-area icon. Update adds, modifies or deletes it with an
// icon file and a tooltip (at most 63 characters); a press on it reaches the
// callback as the mouse message (left or right button down).
//
// Without a tray host on the desktop the icon cannot show: Available() says
// so, and a window must then not hide itself into the tray.
class CTrayIcon {
public:
    enum Operation { TrayAdd = 0, TrayModify = 1, TrayDelete = 2 };
    static constexpr int LeftButtonDown = 0x0201;
    static constexpr int RightButtonDown = 0x0204;
    static constexpr std::size_t tooltipChars = 63;

    explicit CTrayIcon(std::function<void(int)> callback);
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    bool Update(Operation operation, const std::string& iconPath, const std::u16string& tooltip);

    static bool Available();
    // How the desktop's tray changed since the last call: gone (a panel
    // restarting, a tray extension switched off) or back (a restarted shell).
    enum HostChange { HostSteady, HostGone, HostBack };
    HostChange FollowHost();
    bool IsAdded() const { return added; }
    const std::string& IconPath() const { return iconPath; }
    const std::u16string& Tooltip() const { return tooltip; }
    // A StatusNotifierItem host (KDE Plasma, GNOME's AppIndicator extension,
    // swaybar, waybar) draws the item's menu itself, from what the item
    // exports over DBusMenu; an XEmbed tray leaves the menu to the program.
    // The toolkit decides once, as the icon is made, which tray it talks to;
    // a watcher that comes later (a desktop that starts its tray after the
    // programs it autostarts) gets the icon as an item of our own, and the
    // toolkit's tray has it back when that watcher goes.
    // The menu such a host draws: `menu`'s entries, a choice going to
    // `owner`'s OnCommand.
    void SetHostMenu(const CMenu& menu, CWindow& owner);

    // The icon as a tray of `size` pixels draws it.
    CSurface Picture(int size) const;

    // For the test driver (defined in zarnwell_ui_driver): a press and
    // release on the icon, through the window system in virtual time, so
    // that what blocks a press on the desktop's icon blocks this one too.
    void Press(bool right);

private:
    void FollowWatcher(bool runs);
    void ShowToolkitIcon();

    struct Impl;
    std::unique_ptr<Impl> impl;
    std::function<void(int)> callback;
    bool added = false;
    bool hostSeen = true;
    bool hostDrawsMenu = false;
    bool toolkitItem = false; // the toolkit talks to a StatusNotifierItem host
    // Posted presses check it: the icon may be gone when they run.
    std::shared_ptr<int> alive = std::make_shared<int>();
    std::string iconPath;
    std::u16string tooltip;
};
