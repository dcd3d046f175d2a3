/*
 * Plugs a factory into Qt's accessibility so that framework windows show their CWindow's role,
 * name and state to screen readers. Factory answers only for widgets carrying a CHostLink that are
 * plain QWidgets or tab buttons; other toolkit controls keep Qt's own interfaces. A
 * CWindowAccessible asks its owner afresh on each call, and for a list it keeps one registered
 * CItemAccessible per item, resized to the list's count whenever ItemCount runs. Items hold only
 * their list and index and query the list's owner on each call.
 */
#include "ui/framework/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPushButton>
#include <vector>

#include "ui/framework/QtBridge.h"
#include "ui/framework/WindowHost.h"

namespace {

CWindow* OwnerOfHost(QObject* object)
{
    // Objects that do not host a framework window give a null owner, which every caller checks.
    auto* link = dynamic_cast<CHostLink*>(object);
    return link ? link->owner : nullptr;
}

class CWindowAccessible;

// One item of a self-drawn list; it reads its name from the list's window
// each time, so it never goes stale while the list changes.
class CItemAccessible final : public QAccessibleInterface {
public:
    // The list deletes the registered items it made when it shrinks and in its destructor.
    CItemAccessible(CWindowAccessible* list, int index) : list(list), index(index) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    CWindowAccessible* list;
    int index;
};

// Every framework window that is not one of the toolkit's own controls: its
// role from the window class or its owner, its name from its text or the one
// its owner gave, and, for a list, its items.
class CWindowAccessible final : public QAccessibleWidget {
public:
    explicit CWindowAccessible(QWidget* widget) : QAccessibleWidget(widget) {}
    ~CWindowAccessible() override
    {
        // Items are registered with Qt by id, so they are deleted through Qt rather than directly.
        for (QAccessible::Id id : items)
            QAccessible::deleteAccessibleInterface(id);
    }

    CWindow* Owner() const { return OwnerOfHost(object()); }

    QAccessible::Role role() const override
    {
        CWindow* owner = Owner();
        // Without an owner or host the window reads as a plain client; RoleAutomatic falls through
        // to the window kind's own choice.
        if (!owner || !owner->Host())
            return QAccessible::Client;
        switch (owner->GetAccessibleRole()) {
        case CWindow::RoleList:
            return QAccessible::List;
        case CWindow::RoleGraphic:
            return QAccessible::Graphic;
        case CWindow::RoleLink:
            return QAccessible::Link;
        case CWindow::RoleAnimation:
            return QAccessible::Animation;
        case CWindow::RoleTab:
            return QAccessible::PageTab;
        case CWindow::RoleAutomatic:
            break;
        }
        return owner->Host()->kind->Role(*owner, *widget());
    }

    QString text(QAccessible::Text t) const override
    {
        CWindow* owner = Owner();
        // Only the name is overridden: an explicit accessible name first, then the listed title
        // for a top-level window, then the window text.
        if (t != QAccessible::Name || !owner)
            return QAccessibleWidget::text(t);
        if (!owner->AccessibleName().empty())
            return ToQString(owner->AccessibleName());
        if (widget()->isWindow())
            return ToQString(owner->ListedTitle());
        return ToQString(owner->Text());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (CWindow* owner = Owner(); owner && owner->GetAccessibleRole() == CWindow::RoleTab) {
            state.selectable = true;
            state.selected = owner->AccessibleSelected();
        }
        return state;
    }

    // A tab is pressed as its button would be.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action is listed first, ahead of the toolkit's actions.
        if (qobject_cast<QPushButton*>(widget()))
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override
    {
        if (auto* button = qobject_cast<QPushButton*>(widget()); button && action == pressAction())
            button->click();
        else
            QAccessibleWidget::doAction(action);
    }

    // Qt's child widgets come first and list items after them, so item i has index widgets + i.
    int childCount() const override { return QAccessibleWidget::childCount() + ItemCount(); }

    QAccessibleInterface* child(int index) const override
    {
        int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        index -= widgets;
        if (index < 0 || index >= ItemCount())
            return nullptr;
        return QAccessible::accessibleInterface(items[std::size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        int widgets = QAccessibleWidget::childCount();
        // ItemCount runs first, so items match the list's current length before the search.
        for (int i = 0, count = ItemCount(); i < count; ++i)
            if (QAccessible::accessibleInterface(items[std::size_t(i)]) == child)
                return widgets + i;
        return QAccessibleWidget::indexOfChild(child);
    }

    int ItemCount() const
    {
        CWindow* owner = Owner();
        // For example, 5 items and a list shrunk to 3: ids 4 and 3 are deleted from the back;
        // grown to 6: new items get indexes 3, 4 and 5, matching their positions.
        int count = owner && owner->GetAccessibleRole() == CWindow::RoleList ? owner->AccessibleItemCount() : 0;
        // Items are kept while the list keeps its length; they read everything else afresh.
        while (int(items.size()) > count) {
            QAccessible::deleteAccessibleInterface(items.back());
            items.pop_back();
        }
        // ItemCount is const but gives new items a non-const list pointer, hence the cast.
        auto* self = const_cast<CWindowAccessible*>(this);
        while (int(items.size()) < count)
            items.push_back(QAccessible::registerAccessibleInterface(new CItemAccessible(self, int(items.size()))));
        return count;
    }

private:
    mutable std::vector<QAccessible::Id> items;
};

bool CItemAccessible::isValid() const
{
    // An item becomes invalid once the list shrinks to its index or below.
    return list->isValid() && index < list->ItemCount();
}

QWindow* CItemAccessible::window() const
{
    return list->window();
}

QAccessibleInterface* CItemAccessible::parent() const
{
    return list;
}

QString CItemAccessible::text(QAccessible::Text t) const
{
    CWindow* owner = list->Owner();
    if (t != QAccessible::Name || !owner)
        return {};
    return ToQString(owner->AccessibleItemName(index));
}

QRect CItemAccessible::rect() const
{
    CWindow* owner = list->Owner();
    if (!owner)
        return {};
    // The owner's item rect is relative to the list, so it is shifted by the list's own rect.
    return ToQRect(owner->AccessibleItemRect(index)).translated(list->rect().topLeft());
}

QAccessible::State CItemAccessible::state() const
{
    QAccessible::State state;
    state.selectable = true;
    // Scrolled out of the list's view: still there for a reader.
    state.offscreen = rect().isEmpty();
    return state;
}

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    auto* link = dynamic_cast<CHostLink*>(object);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!link || !widget)
        return nullptr;
    // Buttons, edits and combo boxes keep the toolkit's own descriptions,
    // named through their accessible names; a button that is a tab does not.
    CWindow* owner = link->owner;
    const bool tab = owner && owner->GetAccessibleRole() == CWindow::RoleTab;
    // The exact class name QWidget excludes every subclass; returning null lets Qt fall back to
    // its other factories and built-in interfaces.
    if (qstrcmp(widget->metaObject()->className(), "QWidget") != 0 && !tab)
        return nullptr;
    return new CWindowAccessible(widget);
}

} // namespace

void InstallAccessibility()
{
    // Installed once per application object, as the header requires.
    QAccessible::installFactory(Factory);
}

void ForgetAccessible(QWidget* widget)
{
    // Deleting the cached interface makes the next query run the factories again.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void RemoveAccessibility()
{
    QAccessible::removeFactory(Factory);
}
