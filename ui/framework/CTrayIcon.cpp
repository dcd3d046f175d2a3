#include "ui/framework/CTrayIcon.h"

#include <utility>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

#include "ui/framework/CStatusNotifierItem.h"
#include "ui/framework/CUi.h"
#include "ui/framework/CWindow.h"
#include "ui/framework/MenuWidget.h"
#include "ui/framework/QtBridge.h"
#include "ui/framework/TrayIconImpl.h"

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The toolkit talks to a StatusNotifierItem host when a watcher is on the
// session bus as its tray icon is made, and to an XEmbed tray otherwise.
bool StatusNotifierWatcherRuns()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(WatcherService);
}

// Without a StatusNotifierItem host the toolkit's tray is XEmbed's, which
// only X11 has: elsewhere (Wayland, the offscreen platform) it would only
// complain that the X11 tray signal is missing.
bool XEmbedPossible()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

CTrayIcon::CTrayIcon(std::function<void(int)> callback) : impl(std::make_unique<Impl>()), callback(std::move(callback))
{
    if (CUi* ui = CUi::Current(); ui && ui->VirtualTime()) {
        impl->standIn = std::make_unique<CTrayStandIn>(impl->icon);
    } else {
        toolkitItem = hostDrawsMenu = StatusNotifierWatcherRuns();
        if (QDBusConnection bus = QDBusConnection::sessionBus(); !toolkitItem && bus.isConnected()) {
            impl->watcher = std::make_unique<QDBusServiceWatcher>(WatcherService, bus,
                                                                  QDBusServiceWatcher::WatchForOwnerChange);
            QObject::connect(impl->watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, impl->watcher.get(),
                             [this](const QString&, const QString&, const QString& owner) {
                                 FollowWatcher(!owner.isEmpty());
                             });
        }
    }
    QObject::connect(&impl->icon, &QSystemTrayIcon::activated, &impl->icon,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         const int message = reason == QSystemTrayIcon::Trigger   ? LeftButtonDown
                                             : reason == QSystemTrayIcon::Context ? RightButtonDown
                                                                                   : 0;
                         if (!added || !this->callback || message == 0)
                             return;
                         if (!hostDrawsMenu) {
                             this->callback(message);
                             return;
                         }
                         // The host's Activate or ContextMenu call is answered
                         // when this returns: a menu's loop must not hold it.
                         CUi::Instance().Post([token = std::weak_ptr<int>(alive), this, message] {
                             if (!token.expired() && added)
                                 this->callback(message);
                         });
                     });
}

CTrayIcon::~CTrayIcon()
{
    impl->item.reset();
    impl->icon.hide();
}

void CTrayIcon::FollowWatcher(bool runs)
{
    if (!runs) {
        impl->item.reset();
        hostDrawsMenu = false;
        if (added)
            ShowToolkitIcon();
        return;
    }
    if (!impl->item) {
        impl->item = std::make_unique<CStatusNotifierItem>([this](int reason) {
            emit impl->icon.activated(QSystemTrayIcon::ActivationReason(reason));
        });
        impl->item->SetIcon(impl->icon.icon());
        impl->item->SetToolTip(ToQString(tooltip));
        impl->item->SetMenu(impl->hostMenu.get());
    }
    hostDrawsMenu = true;
    if (added) {
        impl->icon.hide();
        // Registered with each watcher that comes, as one restarted.
        impl->item->Show();
    }
}

void CTrayIcon::ShowToolkitIcon()
{
    if (toolkitItem || XEmbedPossible())
        impl->icon.show();
}

bool CTrayIcon::Available()
{
    // The desktop of virtual time (tests, screenshots) has a tray unless the
    // test took it away.
    if (CUi* ui = CUi::Current(); ui && ui->VirtualTime())
        return ui->virtualTrayHost;
    return QSystemTrayIcon::isSystemTrayAvailable() || StatusNotifierWatcherRuns();
}

CTrayIcon::HostChange CTrayIcon::FollowHost()
{
    const bool available = Available();
    const bool seen = std::exchange(hostSeen, available);
    if (available == seen)
        return HostSteady;
    return available ? HostBack : HostGone;
}

bool CTrayIcon::Update(Operation operation, const std::string& path, const std::u16string& text)
{
    if (operation == TrayDelete) {
        if (!added)
            return false;
        impl->icon.hide();
        if (impl->item)
            impl->item->Hide();
        if (impl->standIn)
            impl->standIn->hide();
        added = false;
        return true;
    }
    if ((operation == TrayAdd) == added)
        return false;
    std::u16string shownTip = text.substr(0, tooltipChars);
    // The same picture again every tick would be read, decoded and sent to
    // the tray host each time for nothing.
    if (operation == TrayModify && path == iconPath && shownTip == tooltip)
        return true;
    iconPath = path;
    tooltip = std::move(shownTip);
    impl->icon.setIcon(QIcon(QString::fromStdString(iconPath)));
    impl->icon.setToolTip(ToQString(tooltip));
    if (impl->item) {
        impl->item->SetIcon(impl->icon.icon());
        impl->item->SetToolTip(ToQString(tooltip));
    }
    if (operation == TrayAdd) {
        if (impl->item)
            impl->item->Show();
        else
            ShowToolkitIcon();
        if (impl->standIn)
            impl->standIn->show();
        added = true;
    }
    return true;
}

void CTrayIcon::SetHostMenu(const CMenu& menu, CWindow& owner)
{
    impl->hostMenu = std::make_unique<QMenu>();
    AddMenuItems(*impl->hostMenu, menu);
    QObject::connect(impl->hostMenu.get(), &QMenu::triggered, impl->hostMenu.get(),
                     [target = &owner, window = owner.Token()](QAction* action) {
                         const int chosen = action->data().toInt();
                         CUi::Instance().Post([target, window, chosen] {
                             if (!window.expired())
                                 target->OnCommand(chosen);
                         });
                     });
    // An XEmbed icon would open it on a right click beside the program's own.
    if (toolkitItem)
        impl->icon.setContextMenu(impl->hostMenu.get());
    if (impl->item)
        impl->item->SetMenu(impl->hostMenu.get());
}

CSurface CTrayIcon::Picture(int size) const
{
    CSurface surface;
    surface.Data().image = impl->icon.icon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    return surface;
}
