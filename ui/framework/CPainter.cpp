/*
 * Draws onto a CSurface's image through a QPainter held in Impl. A painter built from a surface
 * owns its QPainter and deletes it when destroyed; one built from an Impl uses the painter it was
 * given. Drawing calls do nothing without a painter, while text measuring uses the stored font
 * either way.
 */
#include "ui/framework/CPainter.h"

#include <QFontMetrics>
#include <QTextLayout>

#include "ui/framework/QtBridge.h"

CPainter::CPainter(CSurface& target) : impl(std::make_unique<Impl>())
{
    // An empty surface gets no painter, so every drawing call on it is skipped.
    if (target.IsEmpty())
        return;
    QImage& image = target.Data().image;
    // The surface's image is replaced by a premultiplied copy before the painter binds to it.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    impl->painter = new QPainter(&image);
    impl->owned = true;
}

CPainter::CPainter(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

CPainter::~CPainter()
{
    if (impl->owned)
        delete impl->painter;
}

void CPainter::FillRect(const CRect& area, Colour colour)
{
    if (impl->painter)
        impl->painter->fillRect(ToQRect(area), ToQColor(colour));
}

void CPainter::CopySurface(int x, int y, const CSurface& source)
{
    if (!impl->painter || source.IsEmpty())
        return;
    auto mode = impl->painter->compositionMode();
    // Source mode replaces the target pixels, alpha included, instead of blending; the earlier
    // mode is put back afterwards.
    impl->painter->setCompositionMode(QPainter::CompositionMode_Source);
    impl->painter->drawImage(x, y, source.Data().image);
    impl->painter->setCompositionMode(mode);
}

void CPainter::BlendSurface(int x, int y, const CSurface& source, int opacity)
{
    if (!impl->painter || source.IsEmpty())
        return;
    // opacity runs from 0 to 255; e.g. 128 draws at about half strength.
    impl->painter->setOpacity(opacity / 255.0);
    impl->painter->drawImage(x, y, source.Data().image);
    impl->painter->setOpacity(1.0);
}

void CPainter::StretchSurface(const CRect& area, const CSurface& source)
{
    if (!impl->painter || source.IsEmpty())
        return;
    // Smoothing off gives nearest-neighbour scaling, and the setting stays on the painter
    // afterwards.
    impl->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    impl->painter->drawImage(ToQRect(area), source.Data().image);
}

void CPainter::CopySurfacePart(int x, int y, const CSurface& source, const CRect& from)
{
    if (!impl->painter || source.IsEmpty())
        return;
    auto mode = impl->painter->compositionMode();
    impl->painter->setCompositionMode(QPainter::CompositionMode_Source);
    const int scale = source.Scale();
    // from is in logical units, and the source may be scaled; e.g. with scale 2, the part
    // {1,1,16,16} reads a 32×32 block starting at pixel 2,2.
    const QRect pixels(from.x * scale, from.y * scale, from.width * scale, from.height * scale);
    impl->painter->drawImage(QPoint(x, y), source.Data().image, pixels);
    impl->painter->setCompositionMode(mode);
}

void CPainter::SetClip(const CRect& area)
{
    if (impl->painter)
        impl->painter->setClipRect(ToQRect(area));
}

void CPainter::ClearClip()
{
    if (impl->painter)
        impl->painter->setClipping(false);
}

void CPainter::SetFont(const CFont& font)
{
    impl->font = font.Data().font;
    if (impl->painter)
        impl->painter->setFont(impl->font);
}

int CPainter::TextWidth(std::u16string_view text) const
{
    // Uses the stored font, so it works even without a painter.
    return QFontMetrics(impl->font).horizontalAdvance(ToQString(text));
}

std::vector<std::u16string> CPainter::WrapText(std::u16string_view text, int width) const
{
    // Empty text still yields one empty line.
    if (text.empty())
        return {std::u16string()};
    const QString paragraph = ToQString(text);
    QTextLayout layout(paragraph, impl->font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<QString> broken;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        broken.push_back(paragraph.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    std::vector<std::u16string> lines;
    for (std::size_t i = 0; i < broken.size(); ++i) {
        // The blanks a line breaks at end it, and are not drawn.
        QString shown = broken[i];
        // Trailing blanks are cut from every line but the last; e.g. "ab cd" broken after the
        // space gives "ab" and "cd".
        while (i + 1 < broken.size() && !shown.isEmpty() && shown.back().isSpace())
            shown.chop(1);
        lines.push_back(FromQString(shown));
    }
    return lines;
}

int CPainter::LineHeight() const
{
    QFontMetrics metrics(impl->font);
    // Ascent plus descent, without the font's leading.
    return metrics.ascent() + metrics.descent();
}

void CPainter::DrawText(int x, int y, std::u16string_view text, Colour colour)
{
    if (!impl->painter || text.empty())
        return;
    impl->painter->setFont(impl->font);
    impl->painter->setPen(ToQColor(colour));
    // y is the top of the text; adding the ascent gives the baseline QPainter draws from.
    impl->painter->drawText(QPoint(x, y + QFontMetrics(impl->font).ascent()), ToQString(text));
}
