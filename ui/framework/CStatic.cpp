/*
 * Defines the static control's kind: a plain widget that never takes the focus, counts as a label
 * and paints its text wrapped from the top-left. It reports itself to screen readers as a graphic
 * when it has no text. TextHeight measures the same wrapping in the widget's font.
 */
#include "ui/framework/CStatic.h"

#include <QFontMetrics>

#include "ui/framework/WindowHost.h"

namespace {

class CStaticKind final : public CWindowKind {
public:
    QWidget* Make(CWindow&, CWindowHost& host, QWidget* parent,
                  const std::vector<std::string>& styles) const override
    {
        QWidget* widget = MakeHost<QWidget>(host, parent);
        widget->setFocusPolicy(Qt::NoFocus);
        // The "notify" style is kept on the host, which decides whether a press becomes a command.
        host.notify = HasStyle(styles, "notify");
        return widget;
    }

    bool Labels() const override { return true; }

    bool Paint(const CWindowHost& host, QWidget& widget) const override
    {
        QPainter painter(&widget);
        painter.drawText(widget.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ToQString(host.text));
        return true;
    }

    // A static without a text shows a picture, named or not.
    QAccessible::Role Role(const CWindow& window, const QWidget&) const override
    {
        return window.Text().empty() ? QAccessible::Graphic : QAccessible::StaticText;
    }
};

} // namespace

const CWindowKind& CStatic::Kind()
{
    static const CStaticKind kind;
    return kind;
}

int CStatic::TextHeight() const
{
    if (!Exists())
        return 0;
    // The room is as wide as the widget and much taller than any text, so only the width breaks
    // lines. The flags match Paint's, so the measured height is the drawn one.
    const QRect room(0, 0, Host()->widget->width(), 1 << 20);
    return QFontMetrics(Host()->widget->font())
        .boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ToQString(Text()))
        .height();
}
