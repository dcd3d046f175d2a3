/*
 * Drives the windows as a user would by turning pointer, wheel, key and text actions into Qt test
 * events. Each event is aimed at the top-level QWindow, with the control's client point mapped
 * into that window's coordinates. After each action, Settle runs the CUi loop for zero
 * milliseconds so work due at the current virtual time completes. MoveMouse and MoveMouseAway
 * remember the hovered control and a weak token, so leave events reach it only while it still
 * lives. A MapWatch event filter on the application records each first exposure of a top-level
 * window, and Describe turns the Qt accessibility tree into indented text.
 */
#include "ui/framework/CUiDriver.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <set>

#include "ui/framework/CComboBox.h"
#include "ui/framework/CDialog.h"
#include "ui/framework/CUi.h"
#include "ui/framework/QtBridge.h"
#include "ui/framework/TrayIconImpl.h"
#include "ui/framework/WindowHost.h"

namespace {

QWidget* WidgetOf(CWindow& window)
{
    // Null when the window has no host, so every caller gives up quietly for a window that was
    // never made or was destroyed.
    return window.Host() ? window.Host()->widget.data() : nullptr;
}

// The top-level window of a widget and the point in its coordinates.
QWindow* WindowAt(CWindow& window, CPoint point, QPoint& inWindow)
{
    QWidget* widget = WidgetOf(window);
    if (!widget)
        return nullptr;
    QWidget* top = widget->window();
    // Maps the client point into the top-level widget's coordinates; a control at (10, 20) in its
    // window with point (5, 5) gives (15, 25).
    inWindow = widget->mapTo(top, QPoint(point.x, point.y));
    // Null when the top-level widget has no native window yet, in which case callers send nothing.
    return top->windowHandle();
}

// Translates the framework's key codes for Return, Escape, Tab and Space; any other code is passed
// through unchanged as a Qt::Key.
Qt::Key QtKey(int key)
{
    switch (key) {
    case KeyReturn:
        return Qt::Key_Return;
    case KeyEscape:
        return Qt::Key_Escape;
    case KeyTab:
        return Qt::Key_Tab;
    case KeySpace:
        return Qt::Key_Space;
    default:
        return Qt::Key(key);
    }
}

} // namespace

// Watches the window system expose top-level windows.
struct CUiDriver::MapWatch : QObject {
    // Always returns false, so every event still reaches its receiver; the filter only observes.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = event->type() == QEvent::Expose ? qobject_cast<QWindow*>(object) : nullptr;
        // Only Expose events on QWindows without a parent count, so native child windows are
        // ignored.
        if (!window || window->parent())
            return false;
        // A showing exposes the window once; later exposures while it shows are repaints.
        if (!window->isExposed()) {
            // A hidden window is forgotten here, so its next showing is recorded again.
            shown.erase(window);
            return false;
        }
        // insert fails when the window is already in the set, which marks a repaint of a window
        // already showing.
        if (!shown.insert(window).second)
            return false;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() != window || dynamic_cast<CTrayStandIn*>(widget))
                continue;
            auto* dialog = dynamic_cast<CDialog*>(CWindowHost::OwnerOf(widget));
            mapped.push_back(dialog ? "dialog " + std::to_string(dialog->TemplateId())
                                    : std::string(widget->metaObject()->className()));
        }
        return false;
    }

    std::vector<std::string> mapped;
    std::set<QWindow*> shown;
};

CUiDriver::CUiDriver(CUi& ui) : ui(ui), mapWatch(std::make_unique<MapWatch>())
{
    // Installed on the application object, so the filter sees events sent to every object,
    // including each QWindow.
    qApp->installEventFilter(mapWatch.get());
}

CUiDriver::~CUiDriver() = default;

std::vector<std::string> CUiDriver::MappedWindows() const
{
    // Returns a copy, so later exposures do not change a list the caller holds.
    return mapWatch->mapped;
}

void CUiDriver::Settle()
{
    // A zero duration runs only what is already due at the current time, without advancing the
    // clock.
    ui.RunFor(std::chrono::milliseconds(0));
}

void CUiDriver::RunFor(std::chrono::milliseconds duration)
{
    ui.RunFor(duration);
}

void CUiDriver::At(std::chrono::milliseconds when, std::function<void()> action)
{
    ui.At(when, std::move(action));
}

void CUiDriver::After(std::chrono::milliseconds delay, std::function<void()> action)
{
    // Relative to the UI clock's current virtual time, not to real time.
    ui.At(ui.Clock().Now() + delay, std::move(action));
}

void CUiDriver::Post(std::function<void()> action)
{
    ui.Post(std::move(action));
}

CDialog* CUiDriver::FindWindow(int templateId) const
{
    CDialog* found = nullptr;
    // A later match replaces the earlier one when it is visible or the earlier one is not. The
    // result is therefore the last visible match in Dialogs() order, or the last existing match
    // when none is visible. For example, a visible A followed by a hidden B keeps A.
    for (CDialog* dialog : ui.Dialogs())
        if (dialog->TemplateId() == templateId && dialog->Exists() && (!found || dialog->IsVisible() ||
                                                                        !found->IsVisible()))
            found = dialog;
    return found;
}

void CUiDriver::MoveMouse(CWindow& window, CPoint point)
{
    QPoint at;
    QWindow* target = WindowAt(window, point, at);
    if (!target)
        return;
    QPoint global = target->mapToGlobal(at);
    // Records the global position as the virtual cursor, since the offscreen platform has no real
    // pointer.
    ui.virtualCursor = std::make_pair(global.x(), global.y());
    QWidget* top = WidgetOf(window)->window();
    QWidget* under = top->childAt(at);
    // childAt gives the deepest child under the point; the top-level widget stands in when the
    // point is on no child.
    CWindow* now = CWindowHost::OwnerOf(under ? under : top);
    // Leaving one control for another: the old one and those of its parents
    // the pointer left get the leave, as the window system reports it.
    QWidget* from = !hoveredAlive.expired() && hovered && hovered != now ? WidgetOf(*hovered) : nullptr;
    QWidget* to = now ? WidgetOf(*now) : nullptr;
    // Walks up from the old control, sending Leave to each widget, and stops at the first one that
    // is the new control or contains it, or after the top-level window. Moving from a button to a
    // sibling inside pane P sends Leave to the button only.
    for (QWidget* left = from; left && !(to && (left == to || left->isAncestorOf(to)));
         left = left->isWindow() ? nullptr : left->parentWidget()) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(left, &leave);
    }
    hovered = now;
    hoveredAlive = now ? now->Token() : std::weak_ptr<int>();
    // The QTest move lets Qt itself deliver the enter and move events to the new control.
    QTest::mouseMove(target, at);
    Settle();
}

void CUiDriver::MoveMouseAway(CWindow& window)
{
    QWidget* widget = WidgetOf(window);
    if (!widget || !widget->window()->windowHandle())
        return;
    // The pointer leaves the top-level window, as the window system reports it.
    QWindow* top = widget->window()->windowHandle();
    // (-1000, -1000) lies outside any window of ordinary size, so Qt treats the pointer as having
    // left.
    QPoint global = top->mapToGlobal(QPoint(-1000, -1000));
    ui.virtualCursor = std::make_pair(global.x(), global.y());
    QTest::mouseMove(top, QPoint(-1000, -1000));
    QWidget* from = !hoveredAlive.expired() && hovered ? WidgetOf(*hovered) : nullptr;
    // Unlike MoveMouse, every widget from the hovered control up to its top-level window gets
    // Leave, since the pointer is over none of them.
    for (QWidget* left = from; left; left = left->isWindow() ? nullptr : left->parentWidget()) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(left, &leave);
    }
    hovered = nullptr;
    Settle();
}

void CUiDriver::Press(CWindow& window, CPoint point)
{
    QPoint at;
    QWindow* target = WindowAt(window, point, at);
    if (!target)
        return;
    // Always the left button with no modifiers; Release mirrors this.
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
}

void CUiDriver::Release(CWindow& window, CPoint point)
{
    QPoint at;
    QWindow* target = WindowAt(window, point, at);
    if (!target)
        return;
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
}

void CUiDriver::Wheel(CWindow& window, CPoint point, int notches)
{
    QPoint at;
    QWindow* target = WindowAt(window, point, at);
    if (!target)
        return;
    // Each notch is 120 units of angle delta on the vertical axis, so 2 notches give 240, and
    // there is no pixel delta.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
    Settle();
}

void CUiDriver::Click(CWindow& control)
{
    CSize size = control.ClientSize();
    CPoint centre{size.width / 2, size.height / 2};
    // The token is taken before moving, because the move or the press may destroy the control, for
    // example by closing its dialog. The later steps are then skipped instead of being aimed at a
    // dead window.
    std::weak_ptr<int> alive = control.Token();
    MoveMouse(control, centre);
    if (alive.expired() || !control.Exists())
        return;
    Press(control, centre);
    if (alive.expired() || !control.Exists())
        return;
    Release(control, centre);
}

void CUiDriver::Choose(CComboBox& combo, int index)
{
    auto* box = qobject_cast<QComboBox*>(WidgetOf(combo));
    if (!box)
        return;
    // The field, one line high: the template's height is that of the dropped list.
    const CPoint field{box->width() / 2, box->height() / 2};
    MoveMouse(combo, field);
    Press(combo, field);
    QAbstractItemView* list = box->view();
    // When the press did not drop the list down, nothing is chosen.
    if (!list->isVisible())
        return;
    // Held down, the pointer goes to the item and lets go there.
    const QPoint item = list->visualRect(box->model()->index(index, box->modelColumn())).center();
    QTest::mouseMove(list->viewport(), item);
    Settle();
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, item);
    Settle();
}

void CUiDriver::Type(CWindow& control, const std::u16string& text)
{
    // Focus is given and the loop settled first, so the key events reach this control.
    control.SetFocus();
    Settle();
    QWidget* widget = WidgetOf(control);
    if (!widget)
        return;
    // Characters past ASCII come as an input method commits them: key
    // events carrying their text, as QTest types ASCII only.
    for (const QChar character : ToQString(text)) {
        // Text is sent one UTF-16 unit at a time, so a character outside the basic plane goes as
        // two key events.
        if (character.unicode() < 0x80)
            QTest::keyClicks(widget, QString(character));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
    Settle();
}

void CUiDriver::PressKey(CWindow& window, int key)
{
    QWidget* widget = WidgetOf(window);
    if (!widget)
        return;
    // The window is activated first so that focusWidget refers to a widget inside it.
    widget->window()->activateWindow();
    Settle();
    QWidget* focus = QApplication::focusWidget();
    // The focused widget gets the key only when it lies inside this window; otherwise the
    // top-level widget gets it.
    QWidget* target = focus && widget->window()->isAncestorOf(focus) ? focus : widget->window();
    QTest::keyClick(target, QtKey(key));
    Settle();
}

bool CUiDriver::AnswerFileChooser(const std::string& path)
{
    // Only the first visible QFileDialog found is answered.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* chooser = qobject_cast<QFileDialog*>(widget);
        if (!chooser || !chooser->isVisible())
            continue;
        // The path typed into its file name box and Enter, or Escape, as a
        // person answers it; selectFile leaves a box that has the focus as it is.
        auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
        // An empty path, or a chooser without its file name box, sends Escape to cancel.
        if (path.empty() || !name) {
            QTest::keyClick(chooser->windowHandle(), Qt::Key_Escape);
        } else {
            name->setText(QString::fromStdString(path));
            // Activating the chooser and focusing the box makes Return accept the typed name.
            chooser->activateWindow();
            name->setFocus();
            QTest::keyClick(chooser->windowHandle(), Qt::Key_Return);
        }
        Settle();
        return true;
    }
    return false;
}

CWindow* CUiDriver::FileChooserOwner()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* chooser = qobject_cast<QFileDialog*>(widget); chooser && chooser->isVisible())
            return CWindowHost::OwnerOf(chooser->parentWidget());
    return nullptr;
}

CSurface CUiDriver::Grab(CWindow& window)
{
    // Settles first so pending paints are on screen before the grab.
    Settle();
    return window.Grab();
}

namespace {

const char* RoleWord(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Dialog:
        return "dialog";
    case QAccessible::Window:
        return "window";
    case QAccessible::Pane:
        return "pane";
    case QAccessible::PushButton:
        return "button";
    case QAccessible::StaticText:
        return "text";
    case QAccessible::Graphic:
        return "picture";
    case QAccessible::Animation:
        return "animation";
    case QAccessible::Link:
        return "link";
    case QAccessible::List:
        return "list";
    case QAccessible::ListItem:
        return "item";
    case QAccessible::EditableText:
        return "edit";
    case QAccessible::ComboBox:
        return "combo box";
    case QAccessible::CheckBox:
        return "check box";
    case QAccessible::ScrollBar:
        return "scroll bar";
    case QAccessible::PageTab:
        return "tab";
    default:
        // Roles not listed here are all shown as "other".
        return "other";
    }
}

std::string Describe(QAccessibleInterface* element, int depth)
{
    // An invisible element is dropped together with its whole subtree.
    if (!element || element->state().invisible)
        return {};
    std::string children;
    // A combo box's own list and buttons are the toolkit's inner workings.
    if (element->role() != QAccessible::ComboBox)
        for (int i = 0; i < element->childCount(); ++i)
            children += Describe(element->child(i), depth + 1);
    const QString name = element->text(QAccessible::Name);
    // Only the root is always kept, even when unnamed and without children.
    if (name.isEmpty() && children.empty() && depth > 0)
        return {};
    // Two blanks per level, so an element at depth 2 starts with four blanks, as in: four blanks,
    // then button "OK" disabled.
    std::string line = std::string(std::size_t(depth) * 2, ' ') + RoleWord(element->role());
    if (!name.isEmpty())
        line += " \"" + name.toStdString() + "\"";
    if (element->state().selected)
        line += " selected";
    if (element->state().disabled)
        line += " disabled";
    return line + "\n" + children;
}

} // namespace

std::string CUiDriver::AccessibleTree(CWindow& window)
{
    Settle();
    QWidget* widget = WidgetOf(window);
    return widget ? Describe(QAccessible::queryAccessibleInterface(widget), 0) : std::string();
}

std::pair<CSize, CSize> CUiDriver::SizeLimits(CWindow& window)
{
    QWidget* widget = WidgetOf(window);
    // Both sizes are zero when the window has no widget.
    if (!widget)
        return {};
    return {{widget->minimumWidth(), widget->minimumHeight()}, {widget->maximumWidth(), widget->maximumHeight()}};
}
