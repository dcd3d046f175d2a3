/*
 * Loads popup menus from ini files and shows them as QMenu popups. TrackPopup builds the QMenu
 * from the item tree and records it in shownMenu and shownWidget while it is open. It runs CUi's
 * loop until the menu closes, then posts the chosen id to the owner as a command. Shown,
 * ShownFace, GrabShown and ChooseShown act on that recorded menu, returning empty or doing nothing
 * when none is open.
 */
#include "ui/framework/CMenu.h"

#include <QAction>
#include <QFontInfo>
#include <QMenu>
#include <QPointer>

#include "platform/CodePage.h"
#include "platform/ProfileFile.h"
#include "ui/framework/CUi.h"
#include "ui/framework/CWindow.h"
#include "ui/framework/MenuWidget.h"
#include "ui/framework/QtBridge.h"
#include "ui/framework/WindowHost.h"

namespace {

CMenu* shownMenu = nullptr;
QPointer<QMenu> shownWidget;

} // namespace

void AddMenuItems(QMenu& widget, const CMenu& menu)
{
    for (const CMenu::Item& item : menu.items) {
        if (item.submenu) {
            QMenu* sub = widget.addMenu(ToQString(item.text));
            AddMenuItems(*sub, *item.submenu);
            continue;
        }
        // An id of 0 is a separator, which fits TrackPopup reading 0 as nothing chosen.
        if (item.id == 0) {
            widget.addSeparator();
            continue;
        }
        QAction* action = widget.addAction(ToQString(item.text));
        // The id rides on the action so the triggered handler can read it back.
        action->setData(item.id);
        if (!item.bitmap.empty())
            action->setIcon(QIcon(QString::fromStdString(item.bitmap))); // with name@2x beside it
    }
}

bool CMenu::Load(const std::string& folder, int menuId)
{
    name.clear();
    items.clear();
    CProfileFile file;
    if (!file.Open(folder + "Menu" + std::to_string(menuId) + ".ini"))
        return false;
    // Load reads flat items only; neither submenus nor bitmaps come from the file.
    name = Utf16ToUtf8(file.GetString(u"Menu", u"Popup", u"", 256));
    for (const std::u16string& section : file.Sections()) {
        if (section.rfind(u"Item", 0) != 0)
            continue;
        Item item;
        item.id = file.GetInt(section, u"Id", 0);
        item.text = file.GetString(section, u"Text", u"", 2048);
        items.push_back(std::move(item));
    }
    return true;
}

CMenu::Item* CMenu::Find(int itemId)
{
    for (Item& item : items) {
        // Only leaf items match, never submenu headers, and the first match in depth-first order
        // wins.
        if (item.id == itemId && !item.submenu)
            return &item;
        if (item.submenu)
            if (Item* found = item.submenu->Find(itemId))
                return found;
    }
    return nullptr;
}

void CMenu::SetBitmap(int itemId, const std::string& path)
{
    if (Item* item = Find(itemId))
        item->bitmap = path;
}

int CMenu::TrackPopup(CWindow& owner, CPoint screenPoint)
{
    QWidget* ownerWidget = owner.Host() ? owner.Host()->widget.data() : nullptr;
    // Parented to the owner's top-level window, or to nothing when the owner has no window.
    QMenu widget(ownerWidget ? ownerWidget->window() : nullptr);
    if (!font.face.empty())
        widget.setFont(font.Data().font);
    AddMenuItems(widget, *this);
    int chosen = 0;
    bool closed = false;
    QObject::connect(&widget, &QMenu::triggered, &widget, [&](QAction* action) { chosen = action->data().toInt(); });
    QObject::connect(&widget, &QMenu::aboutToHide, &widget, [&] { closed = true; });
    shownMenu = this;
    shownWidget = &widget;
    widget.popup(QPoint(screenPoint.x, screenPoint.y));
    // Stops on aboutToHide or once the menu is no longer visible.
    CUi::Instance().RunUntil([&] { return closed || !widget.isVisible(); });
    // A triggered action arrives after the menu hides itself.
    CUi::Instance().RunFor(std::chrono::milliseconds(0));
    shownMenu = nullptr;
    shownWidget = nullptr;
    if (chosen != 0) {
        std::weak_ptr<int> alive = owner.Token();
        CWindow* target = &owner;
        // Posted rather than called so the command runs after the menu is gone; the token skips it
        // if the owner is destroyed meanwhile.
        CUi::Instance().Post([alive, target, chosen] {
            if (!alive.expired())
                target->OnCommand(chosen);
        });
    }
    return chosen;
}

CMenu* CMenu::Shown()
{
    return shownMenu;
}

std::u16string CMenu::ShownFace()
{
    return shownWidget ? FromQString(QFontInfo(shownWidget->font()).family()) : std::u16string();
}

CSurface CMenu::GrabShown()
{
    CSurface surface;
    if (shownWidget)
        surface.Data().image = shownWidget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    return surface;
}

void CMenu::ChooseShown(int itemId)
{
    if (!shownWidget)
        return;
    for (QAction* action : shownWidget->actions())
        if (itemId != 0 && action->data().toInt() == itemId) {
            action->trigger();
            break;
        }
    shownWidget->hide();
}
