#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/framework/CFont.h"
#include "ui/framework/CSurface.h"
#include "ui/framework/Geometry.h"

// Draws onto a surface, or onto a window while it paints (the framework hands
// a painter to CWindow::OnPaint).
class CPainter {
public:
    explicit CPainter(CSurface& target);
    ~CPainter();
    CPainter(const CPainter&) = delete;
    CPainter& operator=(const CPainter&) = delete;

    void FillRect(const CRect& area, Colour colour);
    // Replaces the pixels at (x, y) by `source`'s, alpha included.
    void CopySurface(int x, int y, const CSurface& source);
    // Source-over at (x, y) at the source's own size, its alpha scaled by
    // `opacity` (0 to 255).
    void BlendSurface(int x, int y, const CSurface& source, int opacity = 255);
    // `source` stretched to `area`, nearest pixel, no smoothing.
    void StretchSurface(const CRect& area, const CSurface& source);
    // The part `from` of `source`, copied to (x, y).
    void CopySurfacePart(int x, int y, const CSurface& source, const CRect& from);

    // Later drawing stays inside `area` until the clip is cleared.
    void SetClip(const CRect& area);
    void ClearClip();

    void SetFont(const CFont& font);
    int TextWidth(std::u16string_view text) const;
    int LineHeight() const;
    // One paragraph (no line feed) in lines no wider than `width`, broken
    // where text may break (at blanks, between Chinese characters), inside a
    // word only when the word alone is wider; the blanks at a break are left
    // out, so no later line starts with one.
    std::vector<std::u16string> WrapText(std::u16string_view text, int width) const;
    // The text's cell has its top-left corner at (x, y); the background stays.
    void DrawText(int x, int y, std::u16string_view text, Colour colour);

    struct Impl;
    explicit CPainter(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl;
};
