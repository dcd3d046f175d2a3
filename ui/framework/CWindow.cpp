/*
 * CWindow wraps a Qt widget that its CWindowKind makes inside a CWindowHost, and keeps its own
 * parent and child tree next to the widget tree. CreateWindow first destroys any earlier widget,
 * then relinks the window under its new parent, makes and places the widget, and calls OnCreate.
 * DestroyWindow tears down the children first, then calls OnDestroy, kills the timers and
 * schedules the widget for deletion. Most accessors check Exists and return an empty or default
 * value when no widget lives. The shared token lets posted work and the driver tell whether the
 * CWindow has been destroyed.
 */
#include "ui/framework/CWindow.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "ui/framework/Accessibility.h"
#include "ui/framework/CUi.h"
#include "ui/framework/QtBridge.h"
#include "ui/framework/WindowHost.h"

namespace {

// A file-wide counter, so the first window made gets handle 1 and each CreateWindow gets the next
// value, even for the same CWindow.
uint64_t lastHandle = 0;

// The window system keeps the top-level windows a window owns (the modal
// dialog it runs) above it, as Windows does; a desktop without a window
// manager does not, so raising a window raises them after it.
void RaiseOwnedWindows(QWidget* window)
{
    for (QObject* child : window->children()) {
        auto* owned = qobject_cast<QWidget*>(child);
        // Hidden windows and popups are skipped; only visible owned top-level windows are raised.
        if (!owned || !owned->isWindow() || !owned->isVisible() || owned->windowType() == Qt::Popup)
            continue;
        owned->raise();
        // A modal window is also activated so it keeps input after its owner is raised.
        if (owned->isModal())
            owned->activateWindow();
        // Recurses, so a dialog's own modal dialog ends up above both.
        RaiseOwnedWindows(owned);
    }
}

} // namespace

CWindow::CWindow() : CWindow(CWindowKind::Plain()) {}

// Weak copies of this token expire when the CWindow is destroyed, which is how deferred work
// detects a dead window.
CWindow::CWindow(const CWindowKind& kind) : kind(&kind), token(std::make_shared<int>(0)) {}

CWindow::~CWindow()
{
    DestroyWindow();
    // Unlinks itself from the parent and detaches its children, so neither side later touches a
    // destroyed object.
    if (parent)
        std::erase(parent->children, this);
    for (CWindow* child : children)
        child->parent = nullptr;
}

bool CWindow::Exists() const
{
    return host && host->widget;
}

CWindow* CWindow::TopLevel()
{
    CWindow* window = this;
    // Climbs while the widget is a child widget and a parent exists, stopping at the first window
    // without a parent or without a widget.
    while (window->parent && window->host && window->host->widget && !window->host->widget->isWindow())
        window = window->parent;
    return window;
}

bool CWindow::CreateWindow(CWindow* parentWindow, int controlId, const std::string& windowClass,
                           const CRect& rect, std::u16string_view text, const std::vector<std::string>& styles)
{
    // Calling it again replaces the earlier widget and its host entirely.
    DestroyWindow();
    id = controlId;
    className = windowClass;
    bool topLevel = kind->TopLevel(styles);
    // A top-level window is owned by the other one, not its child.
    QWidget* parentWidget = parentWindow && parentWindow->Exists() ? parentWindow->host->widget.data() : nullptr;
    // A top-level window's widget gets the parent's top-level window as its Qt parent, so it is
    // owned and stays above it. Its CWindow parent is cleared, so it is not among the parent's
    // children and NotifyParent reaches nobody.
    if (topLevel) {
        if (parentWidget)
            parentWidget = parentWidget->window();
        parentWindow = nullptr;
    }
    // Relinking only on a change keeps the window from appearing twice in the parent's children.
    if (parent != parentWindow) {
        if (parent)
            std::erase(parent->children, this);
        parent = parentWindow;
        if (parent)
            parent->children.push_back(this);
    }
    host = new CWindowHost;
    host->kind = kind;
    handle = ++lastHandle;
    QWidget* widget = kind->Make(*this, *host, parentWidget, styles);
    // Set after Make, so the widget maps back to this window through the host link.
    host->link->owner = this;
    host->widget = widget;
    kind->Place(*widget, rect);
    if (topLevel)
        widget->setFixedSize(rect.width, rect.height);
    // Text is set before naming from a label, so a label's own text is already in place for its
    // siblings.
    SetText(text);
    if (!accessibleName.empty())
        widget->setAccessibleName(ToQString(accessibleName));
    NameFromLabel();
    if (HasStyle(styles, "disabled"))
        widget->setEnabled(false);
    if (HasStyle(styles, "hidden"))
        widget->hide();
    else if (!topLevel)
        widget->show();
    OnCreate();
    return true;
}

void CWindow::DestroyWindow()
{
    if (!host)
        return;
    // Iterates a copy, so changes to the children list during the teardown do not disturb the
    // loop.
    for (CWindow* child : std::vector<CWindow*>(children))
        child->DestroyWindow();
    OnDestroy();
    // Timers are killed only when a current CUi exists.
    if (CUi* ui = CUi::Current())
        ui->KillTimers(this);
    if (host->widget) {
        // The owner link is cleared before deleteLater, so the widget no longer maps back to this
        // window while it waits for deletion.
        host->link->owner = nullptr;
        host->widget->hide();
        host->widget->deleteLater();
    }
    delete host;
    host = nullptr;
    owned.clear();
}

std::u16string CWindow::Text() const
{
    return Exists() ? kind->Text(*host) : std::u16string();
}

void CWindow::SetText(std::u16string_view text)
{
    if (!Exists())
        return;
    kind->SetText(*host, text);
    // A label names the edit or combo box that follows it.
    if (kind->Labels() && parent)
        for (CWindow* sibling : parent->children)
            sibling->NameFromLabel();
}

std::u16string CWindow::ListedTitle() const
{
    if (!Exists())
        return {};
    const QString title = host->widget->window()->windowTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    // With the application name "App", a title "Settings" becomes "Settings — App", an empty title
    // becomes "App", and a title already ending in "App" is kept.
    if (title.isEmpty() || title.endsWith(name))
        return FromQString(title.isEmpty() ? name : title);
    return FromQString(title + QString::fromUtf8(" \u2014 ") + name);
}

bool CWindow::HasIcon() const
{
    return Exists() && !host->widget->window()->windowIcon().isNull();
}

void CWindow::Enable(bool enable)
{
    if (Exists())
        host->widget->setEnabled(enable);
}

bool CWindow::IsEnabled() const
{
    return Exists() && host->widget->isEnabled();
}

void CWindow::Show(bool show)
{
    if (!Exists())
        return;
    host->widget->setVisible(show);
}

bool CWindow::IsVisible() const
{
    return Exists() && host->widget->isVisible();
}

CRect CWindow::Rect() const
{
    return Exists() ? FromQRect(host->widget->geometry()) : CRect{};
}

CRect CWindow::ScreenRect() const
{
    if (!Exists())
        return {};
    QWidget* w = host->widget;
    // A top-level widget's position is already in screen coordinates, while a child's origin is
    // mapped to global.
    QPoint origin = w->isWindow() ? w->pos() : w->mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y(), w->width(), w->height()};
}

CSize CWindow::ClientSize() const
{
    if (!Exists())
        return {};
    // Less a scroll bar of its own (CScrollWindow).
    int bar = host->verticalBar && !host->verticalBar->isHidden() ? host->verticalBar->width() : 0;
    return {host->widget->width() - bar, host->widget->height()};
}

void CWindow::Move(const CRect& rect)
{
    if (!Exists())
        return;
    // A top-level window's skin has one size, told to the window system as
    // its least and largest (also as it is made): tiling compositors (sway)
    // then float it instead of stretching it over the output.
    if (host->widget->isWindow())
        host->widget->setFixedSize(rect.width, rect.height);
    host->widget->setGeometry(ToQRect(rect));
}

void CWindow::SetFocus()
{
    if (!Exists())
        return;
    // The top-level window is activated first, so the focus request takes effect.
    host->widget->window()->activateWindow();
    host->widget->setFocus(Qt::OtherFocusReason);
}

bool CWindow::HasFocus() const
{
    return Exists() && host->widget->hasFocus();
}

void CWindow::Raise()
{
    if (!Exists())
        return;
    // A minimised window is restored first, since raising it alone would leave it minimised.
    if (host->widget->isMinimized())
        host->widget->showNormal();
    host->widget->raise();
    host->widget->activateWindow();
    RaiseOwnedWindows(host->widget);
}

void CWindow::SetMouseTransparent(bool transparent)
{
    if (Exists())
        host->widget->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
}

void CWindow::Minimise()
{
    if (Exists() && host->widget->isWindow())
        host->widget->showMinimized();
}

bool CWindow::IsMinimised() const
{
    return Exists() && host->widget->isMinimized();
}

void CWindow::SetTopMost(bool topMost)
{
    if (!Exists() || !host->widget->isWindow())
        return;
    QWidget* w = host->widget;
    Qt::WindowFlags flags = w->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topMost);
    if (QWindow* window = w->windowHandle()) {
        // Told to the window system in place: a widget's new flags would
        // destroy and make again its native window, mapped a second time.
        w->overrideWindowFlags(flags);
        window->setFlags(flags);
        return;
    }
    // Without a native window yet, setting the flags on the widget makes nothing again.
    w->setWindowFlags(flags);
}

bool CWindow::IsTopMost() const
{
    return Exists() && host->widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void CWindow::Invalidate()
{
    if (Exists())
        host->widget->update();
}

void CWindow::SetTimer(int timerId, std::chrono::milliseconds period)
{
    CUi::Instance().SetTimer(this, timerId, period);
}

void CWindow::KillTimer(int timerId)
{
    CUi::Instance().KillTimer(this, timerId);
}

std::vector<CWindow*> CWindow::Children() const
{
    return children;
}

std::vector<CWindow*> CWindow::Descendants() const
{
    std::vector<CWindow*> all;
    // Depth-first in creation order: each child comes before its own descendants.
    for (CWindow* child : children) {
        all.push_back(child);
        std::vector<CWindow*> below = child->Descendants();
        all.insert(all.end(), below.begin(), below.end());
    }
    return all;
}

CWindow* CWindow::Control(int controlId) const
{
    // The first existing match in that order wins, so a destroyed control with the same id is
    // passed over.
    for (CWindow* window : Descendants())
        if (window->id == controlId && window->Exists())
            return window;
    return nullptr;
}

void CWindow::NotifyParent(int commandId)
{
    if (parent)
        parent->OnCommand(commandId);
}

void CWindow::SetHandCursor(bool hand)
{
    if (!Exists())
        return;
    if (hand)
        host->widget->setCursor(Qt::PointingHandCursor);
    else
        host->widget->unsetCursor();
}

bool CWindow::ShowsHandCursor() const
{
    // WA_SetCursor is set only by an explicit setCursor, so a hand cursor inherited from a parent
    // counts as false.
    return Exists() && host->widget->testAttribute(Qt::WA_SetCursor) &&
           host->widget->cursor().shape() == Qt::PointingHandCursor;
}

void CWindow::SetNotify(bool notify)
{
    // Stored in the host, so a later CreateWindow starts with a new host.
    if (host)
        host->notify = notify;
}

void CWindow::SetAccessibleName(std::u16string_view name)
{
    accessibleName = name;
    if (Exists())
        host->widget->setAccessibleName(ToQString(name));
    // Clearing the name lets NameFromLabel take it from a label again, since that function returns
    // early while a name is set.
    NameFromLabel();
}

void CWindow::SetAccessibleRole(AccessibleRole role)
{
    accessibleRole = role;
    // A description the toolkit made before would keep the old role.
    if (Exists())
        ForgetAccessible(host->widget);
}

void CWindow::NameFromLabel()
{
    if (!Exists() || !accessibleName.empty() || !parent || !kind->TakesLabel())
        return;
    const std::vector<CWindow*>& siblings = parent->children;
    auto self = std::find(siblings.begin(), siblings.end(), this);
    // Walks backwards from this window toward the first sibling, and the nearest earlier label
    // with text names it.
    for (auto it = std::make_reverse_iterator(self); it != siblings.rend(); ++it) {
        CWindow* label = *it;
        if (label->Exists() && label->kind->Labels() && !label->Text().empty()) {
            host->widget->setAccessibleName(ToQString(label->Text()));
            return;
        }
    }
}

void CWindow::SetRoundedRegion(int diameter)
{
    if (!Exists())
        return;
    QWidget* w = host->widget;
    // A zero or negative diameter removes the mask.
    if (diameter <= 0) {
        w->clearMask();
        host->region = false;
        return;
    }
    QPainterPath path;
    // The corner radius is half the diameter, so a diameter of 10 gives 5. The extra pixel on each
    // side keeps the right and bottom edges inside the polygon the mask is made from.
    path.addRoundedRect(QRectF(0, 0, w->width() + 1, w->height() + 1), diameter / 2.0, diameter / 2.0);
    host->mask = QRegion(path.toFillPolygon().toPolygon());
    host->region = true;
    w->setMask(host->mask);
}

bool CWindow::HasRegion() const
{
    return host && host->region;
}

void CWindow::SetOpacity(int alpha)
{
    if (Exists())
        host->widget->setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

int CWindow::Opacity() const
{
    return Exists() ? int(host->widget->windowOpacity() * 255 + 0.5) : 255;
}

void CWindow::BeginDragMove(CPoint point)
{
    if (!Exists())
        return;
    QWidget* w = host->widget->window();
    // In real time the window system is asked to move the window. In virtual time, or when it
    // refuses, the press point is recorded in the host instead.
    if (!CUi::Instance().VirtualTime() && w->windowHandle() && w->windowHandle()->startSystemMove())
        return;
    host->dragging = true;
    host->dragOffset = QPoint(point.x, point.y);
}

CSurface CWindow::CaptureUnderlay()
{
    CSurface surface;
    if (!Exists())
        return surface;
    QWidget* w = host->widget;
    // A child shows its parent's background under its own geometry, while a top-level window gets
    // an image of itself.
    QWidget* under = w->isWindow() ? nullptr : w->parentWidget();
    // At the screen's scale, so a face drawn over it stays as sharp as the window.
    const int scale = CSurface::ScreenScale();
    // The image is sized in device pixels with its ratio set, so at scale 2 a 100×40 window gives
    // a 200×80 image of the same logical size.
    QImage image(w->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    if (under) {
        image.fill(under->palette().color(QPalette::Window));
        under->render(&image, QPoint(), QRegion(w->geometry()), QWidget::DrawWindowBackground);
    } else {
        image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    surface.Data().image = image;
    return surface;
}

CSurface CWindow::Render()
{
    CSurface surface;
    if (Exists())
        surface.Data().image = host->widget->grab().toImage();
    return surface;
}

CSurface CWindow::Grab()
{
    CSurface surface;
    if (!Exists())
        return surface;
    // What the window system shows, without asking the window to paint again.
    QWidget* w = host->widget;
    QWidget* top = w->window();
    QPoint at = w->isWindow() ? QPoint(0, 0) : w->mapTo(top, QPoint(0, 0));
    QPixmap shown;
    // The screen is read only for a visible top-level window that has a native window.
    if (QScreen* screen = top->screen(); screen && top->isVisible() && top->windowHandle())
        shown = screen->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height());
    // At the window's own device pixel ratio, or drawn again.
    if (shown.isNull() || shown.devicePixelRatio() != w->devicePixelRatioF() ||
        shown.deviceIndependentSize() != QSizeF(w->size()))
        shown = w->grab();
    surface.Data().image = shown.toImage().convertToFormat(QImage::Format_ARGB32);
    return surface;
}

void CWindow::PostInvalidate()
{
    // Captures the weak token rather than relying on this alone, so the queued callback does
    // nothing once the window is gone.
    std::weak_ptr<int> alive = token;
    CUi::Instance().Post([alive, this] {
        if (!alive.expired())
            Invalidate();
    });
}
