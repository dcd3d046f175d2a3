#include "ui/framework/WindowHost.h"

#include <algorithm>

namespace {

// A window that draws itself: a custom control (the grid, a picture).
class CPlainKind final : public CWindowKind {};

} // namespace

void CWindowHost::PlaceScrollBar()
{
    if (!widget || !verticalBar)
        return;
    int width = verticalBar->sizeHint().width();
    verticalBar->setGeometry(widget->width() - width, 0, width, widget->height());
}

CWindow* CWindowHost::OwnerOf(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (auto* link = dynamic_cast<CHostLink*>(widget); link && link->owner)
            return link->owner;
        // A dialog of the toolkit's own (the file chooser) over one of ours
        // keeps its keys and wheel.
        if (widget->isWindow() && widget->windowType() == Qt::Dialog)
            return nullptr;
    }
    return nullptr;
}

QWidget* CWindowKind::Make(CWindow&, CWindowHost& host, QWidget* parent, const std::vector<std::string>&) const
{
    QWidget* widget = MakeHost<QWidget>(host, parent);
    widget->setFocusPolicy(Qt::StrongFocus);
    return widget;
}

void CWindowKind::Place(QWidget& widget, const CRect& rect) const
{
    widget.setGeometry(ToQRect(rect));
}

std::u16string CWindowKind::Text(const CWindowHost& host) const
{
    return host.text;
}

void CWindowKind::SetText(CWindowHost& host, std::u16string_view text) const
{
    host.text = text;
    host.widget->update();
}

const CWindowKind& CWindowKind::Plain()
{
    static const CPlainKind kind;
    return kind;
}

bool HasStyle(const std::vector<std::string>& styles, const char* style)
{
    return std::find(styles.begin(), styles.end(), style) != styles.end();
}
