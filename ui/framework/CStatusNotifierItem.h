#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QMenu;
class CStatusNotifierObject;
class CDBusMenuObject;

// The tray icon as a StatusNotifierItem of the program's own, for a watcher
// that came to the session bus after the toolkit chose its kind of tray (it
// chooses once, as its first icon is made): the icon, its tooltip, and the
// menu the host draws, exported over DBusMenu as the toolkit's own item
// exports them. The host's Activate and ContextMenu reach `activated` with
// the toolkit's reasons (QSystemTrayIcon::ActivationReason).
class CStatusNotifierItem {
public:
    explicit CStatusNotifierItem(std::function<void(int reason)> activated);
    ~CStatusNotifierItem();
    CStatusNotifierItem(const CStatusNotifierItem&) = delete;
    CStatusNotifierItem& operator=(const CStatusNotifierItem&) = delete;

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& text);
    void SetMenu(QMenu* menu);
    // On the bus under a name of its own, registered with the watcher that
    // runs now (again, for a watcher that came back); Hide leaves the bus,
    // which the watcher sees.
    void Show();
    void Hide();

private:
    friend class CStatusNotifierObject;
    friend class CDBusMenuObject;

    void Signal(const QString& path, const QString& interface, const QString& name,
                const QVariantList& arguments = {});

    QDBusConnection bus;
    QString service;
    QString toolTip;
    QIcon icon;
    QPointer<QMenu> menu;
    unsigned menuRevision = 1;
    std::function<void(int)> activated;
    std::unique_ptr<CStatusNotifierObject> itemObject;
    std::unique_ptr<CDBusMenuObject> menuObject;
    bool shown = false;
};
