/*
 * Serves the tray icon on the session bus by hand, through two virtual objects that answer every
 * call at their paths. One gives the item's properties and turns presses into the activation
 * callback. The other gives the menu's layout, entry properties and events. Both read their state
 * from the owning CStatusNotifierItem when each call arrives. The custom structures travel through
 * streaming operators registered once as D-Bus types. Show registers both objects, claims a name
 * unique to the process and instance and announces it to the watcher. The setters signal changes
 * only while shown.
 */
#include "ui/framework/CStatusNotifierItem.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QtEndian>
#include <vector>

namespace StatusNotifier {

// An icon picture as the protocol carries it: ARGB32, in network byte order.
struct Pixmap {
    int width = 0;
    int height = 0;
    // Width × height × 4 bytes, one 32-bit pixel per 4 bytes, rows from top to bottom.
    QByteArray data;
};
using Pixmaps = QList<Pixmap>;

// The tooltip structure, its fields in the order the wire carries them: icon name, pictures,
// title, text.
struct ToolTip {
    QString iconName;
    Pixmaps pixmaps;
    QString title;
    QString text;
};

// One DBusMenu entry with the entries under it.
struct MenuLayout {
    // The number the menu object gives the entry: 0 for the menu itself, otherwise its place in
    // the flattened entry list plus one.
    int id = 0;
    QVariantMap properties;
    std::vector<MenuLayout> children;
};

// One entry's id and properties, as a GetGroupProperties reply lists them.
struct MenuProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuPropertiesList = QList<MenuProperties>;

} // namespace StatusNotifier

// Lets these structures sit inside QVariant, which both the D-Bus marshalling and the nested child
// variants of a layout need.
Q_DECLARE_METATYPE(StatusNotifier::Pixmap)
Q_DECLARE_METATYPE(StatusNotifier::ToolTip)
Q_DECLARE_METATYPE(StatusNotifier::MenuLayout)
Q_DECLARE_METATYPE(StatusNotifier::MenuProperties)

namespace StatusNotifier {

// Fields are streamed in the same order both ways, giving the signature (iiay). Both operators
// must change together.
QDBusArgument& operator<<(QDBusArgument& out, const Pixmap& pixmap)
{
    out.beginStructure();
    out << pixmap.width << pixmap.height << pixmap.data;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Pixmap& pixmap)
{
    in.beginStructure();
    in >> pixmap.width >> pixmap.height >> pixmap.data;
    in.endStructure();
    return in;
}

// Streams as (sa(iiay)ss); the picture list goes through the Pixmap operators above.
QDBusArgument& operator<<(QDBusArgument& out, const ToolTip& tip)
{
    out.beginStructure();
    out << tip.iconName << tip.pixmaps << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ToolTip& tip)
{
    in.beginStructure();
    in >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

// Each child goes out as a variant wrapping its own MenuLayout, which gives the recursive
// signature (ia{sv}av). Each child is marshalled by this same operator in turn.
QDBusArgument& operator<<(QDBusArgument& out, const MenuLayout& layout)
{
    out.beginStructure();
    out << layout.id << layout.properties;
    out.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuLayout& child : layout.children)
        out << QDBusVariant(QVariant::fromValue(child));
    out.endArray();
    out.endStructure();
    return out;
}

// Each child variant is cast back into a MenuLayout, which reads its own children the same way.
const QDBusArgument& operator>>(const QDBusArgument& in, MenuLayout& layout)
{
    in.beginStructure();
    in >> layout.id >> layout.properties;
    in.beginArray();
    while (!in.atEnd()) {
        QDBusVariant child;
        in >> child;
        layout.children.push_back(qdbus_cast<MenuLayout>(child.variant()));
    }
    in.endArray();
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const MenuProperties& entry)
{
    out.beginStructure();
    out << entry.id << entry.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MenuProperties& entry)
{
    in.beginStructure();
    in >> entry.id >> entry.properties;
    in.endStructure();
    return in;
}

} // namespace StatusNotifier

namespace {

using namespace StatusNotifier;

// The watcher's service name doubles as its interface name. The menu path is what the item's Menu
// property points to.
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MenuPath = QStringLiteral("/MenuBar");

// The static initialiser runs the registrations once per process, on the first item's
// construction. The list types need registrations of their own, apart from their element types.
void RegisterTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<Pixmap>();
        qDBusRegisterMetaType<Pixmaps>();
        qDBusRegisterMetaType<ToolTip>();
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuProperties>();
        qDBusRegisterMetaType<MenuPropertiesList>();
        return true;
    }();
    (void)registered;
}

// Renders the icon at four sizes and repacks each rendering as 32-bit pixels. A null icon gives an
// empty list, and a size that renders to a null image is skipped. The icon may give a picture
// other than the size asked, so the stored width and height are the image's own.
Pixmaps PixmapsOf(const QIcon& icon)
{
    Pixmaps pixmaps;
    if (icon.isNull())
        return pixmaps;
    for (int size : {16, 22, 32, 48}) {
        const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        // The buffer is sized to exactly one 32-bit word per pixel, which the loop below fills in
        // order.
        Pixmap pixmap{image.width(), image.height(), QByteArray(image.width() * image.height() * 4, '\0')};
        auto* out = reinterpret_cast<quint32*>(pixmap.data.data());
        for (int y = 0; y < image.height(); ++y) {
            // Each pixel is swapped to big-endian, so on a little-endian machine its bytes go out
            // as alpha, red, green, blue.
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

// An empty argument list answers a method that returns nothing.
void Reply(const QDBusMessage& call, const QDBusConnection& bus, const QVariantList& arguments = {})
{
    QDBusMessage reply = call.createReply();
    reply.setArguments(arguments);
    bus.send(reply);
}

// Properties.Get carries the interface name first and the property name second. A name not in the
// map gets an InvalidArgs error, so an empty map rejects every name.
void ReplyProperty(const QDBusMessage& call, const QDBusConnection& bus, const QVariantMap& properties)
{
    const QString name = call.arguments().value(1).toString();
    if (!properties.contains(name)) {
        bus.send(call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such property ") + name));
        return;
    }
    // Get returns a variant, so the value is wrapped in one.
    Reply(call, bus, {QVariant::fromValue(QDBusVariant(properties.value(name)))});
}

// Answers Properties.Get and GetAll for `interface`; false for other calls.
bool AnswerProperties(const QDBusMessage& call, const QDBusConnection& bus, const QString& interface,
                      const QVariantMap& properties)
{
    // Calls on other interfaces give false, so the caller can try its own.
    if (call.interface() != PropertiesInterface)
        return false;
    // A Properties call naming another interface gets an error but still counts as handled.
    if (call.arguments().value(0).toString() != interface) {
        bus.send(call.createErrorReply(QDBusError::UnknownInterface, call.arguments().value(0).toString()));
        return true;
    }
    // Every other Properties member, Set included, is refused with PropertyReadOnly.
    if (call.member() == QLatin1String("Get"))
        ReplyProperty(call, bus, properties);
    else if (call.member() == QLatin1String("GetAll"))
        Reply(call, bus, {properties});
    else
        bus.send(call.createErrorReply(QDBusError::PropertyReadOnly, call.member()));
    return true;
}

} // namespace

// Answers calls at the item's path. Its properties are built fresh from the item on each read, and
// its press methods reach the item's activation callback.
class CStatusNotifierObject final : public QDBusVirtualObject {
public:
    explicit CStatusNotifierObject(CStatusNotifierItem& item) : item(item) {}

    // The introspection text is written by hand and must be kept in step with handleMessage and
    // Properties.
    QString introspect(const QString&) const override
    {
        return QStringLiteral(R"xml(<interface name="org.kde.StatusNotifierItem">
<property name="Category" type="s" access="read"/>
<property name="Id" type="s" access="read"/>
<property name="Title" type="s" access="read"/>
<property name="Status" type="s" access="read"/>
<property name="WindowId" type="i" access="read"/>
<property name="IconThemePath" type="s" access="read"/>
<property name="IconName" type="s" access="read"/>
<property name="IconPixmap" type="a(iiay)" access="read"/>
<property name="OverlayIconName" type="s" access="read"/>
<property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
<property name="AttentionIconName" type="s" access="read"/>
<property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
<property name="AttentionMovieName" type="s" access="read"/>
<property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
<property name="ItemIsMenu" type="b" access="read"/>
<property name="Menu" type="o" access="read"/>
<method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
<method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
<method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
<method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
<signal name="NewTitle"/>
<signal name="NewIcon"/>
<signal name="NewAttentionIcon"/>
<signal name="NewOverlayIcon"/>
<signal name="NewToolTip"/>
<signal name="NewStatus"><arg name="status" type="s"/></signal>
</interface>
)xml");
    }

    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override
    {
        if (AnswerProperties(call, bus, ItemInterface, Properties()))
            return true;
        if (call.interface() != ItemInterface)
            return false;
        const QString& method = call.member();
        // Scroll leaves the reason at -1, so it is answered but passed on to nobody. Any other
        // method stays unhandled.
        int reason = -1;
        if (method == QLatin1String("Activate"))
            reason = QSystemTrayIcon::Trigger;
        else if (method == QLatin1String("ContextMenu"))
            reason = QSystemTrayIcon::Context;
        else if (method == QLatin1String("SecondaryActivate"))
            reason = QSystemTrayIcon::MiddleClick;
        else if (method != QLatin1String("Scroll"))
            return false;
        // Answered first: what the press opens must not hold the host.
        Reply(call, bus);
        // Without a callback the press is still answered.
        if (reason >= 0 && item.activated)
            item.activated(reason);
        return true;
    }

private:
    // Rebuilt on each call, so the icon is rendered again whenever the host reads any property.
    // Only the pictures, the tooltip text and the Menu path depend on the item; the rest is fixed.
    QVariantMap Properties() const
    {
        // The same pictures serve as the icon and as the tooltip's icon.
        const Pixmaps pixmaps = PixmapsOf(item.icon);
        return {
            {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
            {QStringLiteral("Id"), QCoreApplication::applicationName()},
            {QStringLiteral("Title"), QGuiApplication::applicationDisplayName()},
            {QStringLiteral("Status"), QStringLiteral("Active")},
            {QStringLiteral("WindowId"), 0},
            {QStringLiteral("IconThemePath"), QString()},
            {QStringLiteral("IconName"), QString()},
            {QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps)},
            {QStringLiteral("OverlayIconName"), QString()},
            {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(Pixmaps())},
            {QStringLiteral("AttentionIconName"), QString()},
            {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(Pixmaps())},
            {QStringLiteral("AttentionMovieName"), QString()},
            {QStringLiteral("ToolTip"), QVariant::fromValue(ToolTip{QString(), pixmaps, item.toolTip, QString()})},
            {QStringLiteral("ItemIsMenu"), false},
            {QStringLiteral("Menu"),
             QVariant::fromValue(QDBusObjectPath(item.menu ? MenuPath : QStringLiteral("/NO_DBUSMENU")))},
        };
    }

    CStatusNotifierItem& item;
};

// The menu as DBusMenu serves it: entry 0 is the menu itself, its entries
// numbered after it in the order they are listed, those of a submenu after
// the submenu's own.
class CDBusMenuObject final : public QDBusVirtualObject {
public:
    explicit CDBusMenuObject(CStatusNotifierItem& item) : item(item) {}

    // The introspection text is written by hand and must match the methods handleMessage answers.
    QString introspect(const QString&) const override
    {
        return QStringLiteral(R"xml(<interface name="com.canonical.dbusmenu">
<property name="Version" type="u" access="read"/>
<property name="TextDirection" type="s" access="read"/>
<property name="Status" type="s" access="read"/>
<property name="IconThemePath" type="as" access="read"/>
<method name="GetLayout"><arg name="parentId" type="i" direction="in"/><arg name="recursionDepth" type="i" direction="in"/><arg name="propertyNames" type="as" direction="in"/><arg name="revision" type="u" direction="out"/><arg name="layout" type="(ia{sv}av)" direction="out"/></method>
<method name="GetGroupProperties"><arg name="ids" type="ai" direction="in"/><arg name="propertyNames" type="as" direction="in"/><arg name="properties" type="a(ia{sv})" direction="out"/></method>
<method name="GetProperty"><arg name="id" type="i" direction="in"/><arg name="name" type="s" direction="in"/><arg name="value" type="v" direction="out"/></method>
<method name="Event"><arg name="id" type="i" direction="in"/><arg name="eventId" type="s" direction="in"/><arg name="data" type="v" direction="in"/><arg name="timestamp" type="u" direction="in"/></method>
<method name="EventGroup"><arg name="events" type="a(isvu)" direction="in"/><arg name="idErrors" type="ai" direction="out"/></method>
<method name="AboutToShow"><arg name="id" type="i" direction="in"/><arg name="needUpdate" type="b" direction="out"/></method>
<method name="AboutToShowGroup"><arg name="ids" type="ai" direction="in"/><arg name="updatesNeeded" type="ai" direction="out"/><arg name="idErrors" type="ai" direction="out"/></method>
<signal name="ItemsPropertiesUpdated"><arg name="updatedProps" type="a(ia{sv})"/><arg name="removedProps" type="a(ias)"/></signal>
<signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
<signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
</interface>
)xml");
    }

    // The entries are flattened anew for each call, so ids follow the menu as it stands at that
    // moment. A valid id runs from 0 to the number of entries.
    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override
    {
        // The menu interface's own properties are fixed.
        if (AnswerProperties(call, bus, MenuInterface,
                             {{QStringLiteral("Version"), 3u},
                              {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
                              {QStringLiteral("Status"), QStringLiteral("normal")},
                              {QStringLiteral("IconThemePath"), QStringList()}}))
            return true;
        if (call.interface() != MenuInterface)
            return false;
        const QString& method = call.member();
        const QVariantList arguments = call.arguments();
        const std::vector<QAction*> entries = Entries();
        if (method == QLatin1String("GetLayout")) {
            const int parent = arguments.value(0).toInt();
            // A parent equal to the entry count is the last entry. Anything outside 0 to that
            // count gets an error.
            if (parent < 0 || parent > int(entries.size())) {
                bus.send(call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such entry")));
                return true;
            }
            // The depth and the property names asked for pass straight to Layout.
            const MenuLayout layout = Layout(entries, parent, arguments.value(1).toInt(),
                                             arguments.value(2).toStringList());
            // The reply carries the revision that SetMenu last announced.
            Reply(call, bus, {item.menuRevision, QVariant::fromValue(layout)});
        } else if (method == QLatin1String("GetGroupProperties")) {
            MenuPropertiesList list;
            // Unknown ids are left out of the reply rather than reported.
            for (int id : qdbus_cast<QList<int>>(arguments.value(0)))
                if (id >= 0 && id <= int(entries.size()))
                    list.append({id, Properties(entries, id, arguments.value(1).toStringList())});
            Reply(call, bus, {QVariant::fromValue(list)});
        } else if (method == QLatin1String("GetProperty")) {
            const int id = arguments.value(0).toInt();
            // An unknown id gets an empty map, which ReplyProperty turns into an InvalidArgs
            // error.
            ReplyProperty(call, bus, id >= 0 && id <= int(entries.size()) ? Properties(entries, id, {}) : QVariantMap());
        } else if (method == QLatin1String("Event")) {
            // Answered before the entry is triggered, as the item answers presses, so what the
            // click opens does not hold the host.
            Reply(call, bus);
            Happened(entries, arguments.value(0).toInt(), arguments.value(1).toString());
        } else if (method == QLatin1String("EventGroup")) {
            QList<int> unknown;
            // The events arrive as an array of (isvu) structures, read field by field.
            const QDBusArgument events = arguments.value(0).value<QDBusArgument>();
            std::vector<std::pair<int, QString>> happened;
            events.beginArray();
            while (!events.atEnd()) {
                int id = 0;
                QString event;
                QDBusVariant data;
                uint timestamp = 0;
                events.beginStructure();
                events >> id >> event >> data >> timestamp;
                events.endStructure();
                // Ids outside 0 to the entry count are returned in the reply's error list.
                if (id < 0 || id > int(entries.size()))
                    unknown.append(id);
                else
                    happened.emplace_back(id, event);
            }
            events.endArray();
            // All valid events are collected first and run only after the reply has gone out.
            Reply(call, bus, {QVariant::fromValue(unknown)});
            for (const auto& [id, event] : happened)
                Happened(entries, id, event);
        } else if (method == QLatin1String("AboutToShow")) {
            // The menu is never changed just before it shows, so no update is reported.
            Reply(call, bus, {false});
        } else if (method == QLatin1String("AboutToShowGroup")) {
            // No entry needs an update and none is reported as an error.
            Reply(call, bus, {QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())});
        } else {
            return false;
        }
        return true;
    }

private:
    std::vector<QAction*> Entries() const
    {
        std::vector<QAction*> entries;
        if (item.menu)
            Collect(*item.menu, entries);
        return entries;
    }
    // Depth first: each entry is followed at once by its submenu's entries. For a menu of Open,
    // Recent (with A and B) and Quit, the ids are Open 1, Recent 2, A 3, B 4, Quit 5.
    static void Collect(QMenu& menu, std::vector<QAction*>& entries)
    {
        for (QAction* action : menu.actions()) {
            entries.push_back(action);
            if (action->menu())
                Collect(*action->menu(), entries);
        }
    }
    // A linear search giving the position plus one, or 0 when the action is not among the entries.
    static int IdOf(const std::vector<QAction*>& entries, const QAction* action)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == action)
                return int(i) + 1;
        return 0;
    }

    // Id 0 is the menu itself, which only says that it has children. Other ids must lie from 1 to
    // the entry count. Only values that differ from the defaults are set.
    QVariantMap Properties(const std::vector<QAction*>& entries, int id, const QStringList& names) const
    {
        QVariantMap properties;
        if (id == 0) {
            properties[QStringLiteral("children-display")] = QStringLiteral("submenu");
        } else if (const QAction* action = entries[size_t(id - 1)]; action->isSeparator()) {
            properties[QStringLiteral("type")] = QStringLiteral("separator");
        } else {
            // DBusMenu's mnemonic is the underscore.
            QString label = action->text();
            // Underscores are doubled first so literal ones survive, then each ampersand becomes
            // the underscore; "&Save_as" becomes "_Save__as".
            label.replace(QLatin1Char('_'), QStringLiteral("__")).replace(QLatin1Char('&'), QLatin1Char('_'));
            properties[QStringLiteral("label")] = label;
            if (!action->isEnabled())
                properties[QStringLiteral("enabled")] = false;
            if (!action->isVisible())
                properties[QStringLiteral("visible")] = false;
            if (action->menu())
                properties[QStringLiteral("children-display")] = QStringLiteral("submenu");
            if (!action->icon().isNull()) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                // The icon is sent as PNG bytes of a 16 × 16 rendering.
                action->icon().pixmap(16, 16).save(&buffer, "PNG");
                properties[QStringLiteral("icon-data")] = png;
            }
        }
        // An empty name list means every property. Otherwise keys not asked for are erased in
        // place, and erase returns the next iterator.
        if (!names.isEmpty())
            for (auto it = properties.begin(); it != properties.end();)
                it = names.contains(it.key()) ? std::next(it) : properties.erase(it);
        return properties;
    }

    // Builds the entry and its children recursively, each child's id found by its place in the
    // flattened list.
    MenuLayout Layout(const std::vector<QAction*>& entries, int id, int depth, const QStringList& names) const
    {
        MenuLayout layout{id, Properties(entries, id, names), {}};
        // Id 0 takes the root menu; other ids take the entry's submenu, which is null for a plain
        // entry.
        QMenu* menu = id == 0 ? item.menu.data() : entries[size_t(id - 1)]->menu();
        // Each level lowers the depth by one and stops at 0. Depth 1 gives the parent with its
        // direct children only, and a negative depth never reaches 0, so it gives the whole tree.
        if (menu && depth != 0)
            for (QAction* action : menu->actions())
                layout.children.push_back(Layout(entries, IdOf(entries, action), depth - 1, names));
        return layout;
    }

    // Only a click on an enabled plain entry triggers it. Clicks on the root, on separators, on
    // submenus or on out-of-range ids are ignored, as is every other event name.
    static void Happened(const std::vector<QAction*>& entries, int id, const QString& event)
    {
        if (event != QLatin1String("clicked") || id < 1 || id > int(entries.size()))
            return;
        if (QAction* action = entries[size_t(id - 1)]; action->isEnabled() && !action->isSeparator() &&
                                                       !action->menu())
            action->trigger();
    }

    CStatusNotifierItem& item;
};

// A process-wide counter gives each item its own service name. For example, the second item in
// process 4242 gets a name ending in -4242-2.
CStatusNotifierItem::CStatusNotifierItem(std::function<void(int)> activated)
    : bus(QDBusConnection::sessionBus()),
      activated(std::move(activated)),
      itemObject(std::make_unique<CStatusNotifierObject>(*this)),
      menuObject(std::make_unique<CDBusMenuObject>(*this))
{
    static int instances = 0;
    RegisterTypes();
    service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++instances);
}

// Leaves the bus before the owned objects are destroyed, so no registration still points at them.
CStatusNotifierItem::~CStatusNotifierItem()
{
    Hide();
}

// Signals even when the icon has not changed, unlike SetToolTip. The host then reads the property
// again, which renders the icon again.
void CStatusNotifierItem::SetIcon(const QIcon& newIcon)
{
    icon = newIcon;
    Signal(ItemPath, ItemInterface, QStringLiteral("NewIcon"));
}

void CStatusNotifierItem::SetToolTip(const QString& text)
{
    if (text == toolTip)
        return;
    toolTip = text;
    Signal(ItemPath, ItemInterface, QStringLiteral("NewToolTip"));
}

// Each change bumps the revision and announces a new layout from the root, entry 0. QPointer makes
// a deleted menu read as no menu.
void CStatusNotifierItem::SetMenu(QMenu* newMenu)
{
    menu = newMenu;
    ++menuRevision;
    Signal(MenuPath, MenuInterface, QStringLiteral("LayoutUpdated"), {menuRevision, 0});
}

// Without a session bus connection nothing happens. The objects and the name are registered only
// once, but the watcher is called on every Show, so a watcher that restarted learns of the item
// again. The call is sent without waiting for an answer.
void CStatusNotifierItem::Show()
{
    if (!bus.isConnected())
        return;
    if (!shown) {
        bus.registerVirtualObject(ItemPath, itemObject.get());
        bus.registerVirtualObject(MenuPath, menuObject.get());
        bus.registerService(service);
        shown = true;
    }
    QDBusMessage registration = QDBusMessage::createMethodCall(
        WatcherService, QStringLiteral("/StatusNotifierWatcher"), WatcherService,
        QStringLiteral("RegisterStatusNotifierItem"));
    registration << service;
    bus.send(registration);
}

void CStatusNotifierItem::Hide()
{
    if (!shown)
        return;
    // The name is released first, which the watcher sees, and then both object paths are freed.
    bus.unregisterService(service);
    bus.unregisterObject(ItemPath);
    bus.unregisterObject(MenuPath);
    shown = false;
}

void CStatusNotifierItem::Signal(const QString& path, const QString& interface, const QString& name,
                                 const QVariantList& arguments)
{
    // Dropped while the item is not shown, since nothing is registered on the bus then.
    if (!shown)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(arguments);
    bus.send(signal);
}
