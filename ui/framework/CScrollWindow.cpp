/*
 * Adds a vertical scroll bar to a window's host and keeps it in step with the window. The bar is
 * made on first show and placed once. Values are set with its signals blocked, so only the user's
 * moves reach OnVScroll.
 */
#include "ui/framework/CScrollWindow.h"

#include <QSignalBlocker>
#include <algorithm>

#include "ui/framework/WindowHost.h"

void CScrollWindow::ShowVerticalScrollBar(bool show)
{
    if (!Exists() || show == HasVerticalScrollBar())
        return;
    CWindowHost& host = *Host();
    // Once made, the bar is only hidden, never destroyed, so later shows reuse it and its
    // connection.
    if (!host.verticalBar) {
        auto* bar = new QScrollBar(Qt::Vertical, host.widget);
        // A window's own scroll bar never takes the focus from it.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(1);
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int position) { OnVScroll(position); });
        host.verticalBar = bar;
        host.PlaceScrollBar();
    }
    host.verticalBar->setVisible(show);
    // Showing or hiding the bar changes the client area, so the window is told its new size.
    OnSize(ClientSize());
}

bool CScrollWindow::HasVerticalScrollBar() const
{
    return Exists() && Host()->verticalBar && !Host()->verticalBar->isHidden();
}

void CScrollWindow::SetVerticalScrollInfo(int range, int page, int position)
{
    if (!Exists() || !Host()->verticalBar)
        return;
    QScrollBar* bar = Host()->verticalBar;
    QSignalBlocker quiet(bar);
    // For example, range 100 and page 30 give positions 0 to 70; a page at least as large as the
    // range gives 0 to 0.
    bar->setRange(0, std::max(0, range - page));
    bar->setPageStep(std::max(1, page));
    bar->setValue(position);
}

int CScrollWindow::VerticalScrollPosition() const
{
    return Exists() && Host()->verticalBar ? Host()->verticalBar->value() : 0;
}
