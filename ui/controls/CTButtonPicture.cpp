/*
 * Draws the button into an off-screen canvas, which OnPaint copies to the window. Render lays down
 * the captured background, then the bitmap that selected and drawState choose, then the label.
 * Draw renders at once and marks the canvas as drawn, so the next paint only shows it. Otherwise
 * OnPaint works out drawState from focus, push and enable state before rendering. Hover starts on
 * the first mouse move and ends when the 10 ms timer finds the cursor outside the button.
 */
#include "ui/controls/CTButtonPicture.h"

#include "ui/framework/CDesktop.h"
#include "ui/framework/CFont.h"

CTButtonPicture::CTButtonPicture()
{
    ownerPaint = true;
}

void CTButtonPicture::SetBitmaps(const std::string& normal, const std::string& hover,
                                 const std::string& pressedBitmapPath, const std::string& disabled)
{
    normalBitmap.LoadFile(normal);
    hoverBitmap.LoadFile(hover);
    pressedBitmap.LoadFile(pressedBitmapPath);
    disabledBitmap.LoadFile(disabled);
    // New bitmaps mean the next paint must render rather than show the old canvas.
    drawn = false;
    Invalidate();
}

void CTButtonPicture::Draw()
{
    Render();
    drawn = true;
    Invalidate();
}

void CTButtonPicture::Render()
{
    CSize client = ClientSize();
    if (client.width <= 0 || client.height <= 0)
        return;
    // The background under the button is captured on the first render only and reused by every
    // later one.
    if (underlay.IsEmpty())
        underlay = CaptureUnderlay();
    canvas = CSurface(client.width, client.height, 0, CSurface::ScreenScale());
    CPainter onCanvas(canvas);
    onCanvas.CopySurface(0, 0, underlay);
    const CSurface* bitmap = &normalBitmap;
    Colour colour = normalColor;
    // selected takes precedence over every drawState.
    if (selected) {
        bitmap = &pressedBitmap;
        colour = hotColor;
    } else if (drawState == 1) {
        bitmap = &hoverBitmap;
        colour = hotColor;
    } else if (drawState == 2) {
        bitmap = &pressedBitmap;
        colour = hotColor;
    } else if (drawState == 3) {
        bitmap = &disabledBitmap;
        colour = disabledColor;
    }
    if (!bitmap->IsEmpty()) {
        // Bitmaps larger than the client area are stretched to fit it. Smaller ones are drawn
        // unscaled at the top left.
        if (bitmap->Width() > client.width || bitmap->Height() > client.height)
            onCanvas.StretchSurface({0, 0, client.width, client.height}, *bitmap);
        else
            onCanvas.CopySurface(0, 0, *bitmap);
    }
    std::u16string label = Text();
    if (!label.empty()) {
        // A selected button's text is bold (weight 700).
        onCanvas.SetFont(CFont(fontHeight, selected ? 700 : fontWeight, fontFace));
        const int W = client.width;
        const int H = client.height;
        const int tw = onCanvas.TextWidth(label);
        const int th = onCanvas.LineHeight();
        int x = 0;
        int y = 0;
        switch (textAlign) {
        case 0x100: x = textMargin + 2; y = (H - th) / 2; break;
        case 0x200: x = W - textMargin - tw - 2; y = (H - th) / 2; break;
        case 0x300: x = (W - tw) / 2; y = (H - th) / 2; break;
        case 0x700: x = (W - tw) / 2; y = 0; break;
        case 0x800: x = 0; y = H - th; break;
        case 0xB00: x = (W - tw) / 2; y = H - th; break;
        default: break;
        }
        // Negative positions become 0; e.g. a centred label wider than the button starts at x 0.
        // An unknown align code leaves the text at 0,0.
        textPos = {std::max(x, 0), std::max(y, 0)};
        onCanvas.DrawText(textPos.x, textPos.y, label, colour);
        // The first render that has a label asks for one more paint.
        if (firstDraw) {
            firstDraw = false;
            PostInvalidate();
        }
    }
}

void CTButtonPicture::OnPaint(CPainter& painter)
{
    SetHandCursor(true);
    if (!drawn) {
        // The window system asks for the button's look: from its state.
        drawState = 0;
        // Only with focus: 2 while pushed, 1 while the pointer is inside; without focus it stays
        // 0. A disabled button uses state 3 and clears enabled.
        if (HasFocus())
            drawState = IsPushed() ? 2 : (mouseInside ? 1 : 0);
        if (!IsEnabled()) {
            drawState = 3;
            enabled = false;
        }
        Render();
    }
    // Reset so that a paint not preceded by Draw renders from the current state.
    drawn = false;
    painter.CopySurface(0, 0, canvas);
}

void CTButtonPicture::OnMouseMove(CPoint)
{
    // Only the first move after entering starts hover; disabled buttons ignore moves.
    if (mouseInside || !enabled)
        return;
    mouseInside = true;
    drawState = 1;
    Draw();
    SetTimer(hoverTimer, std::chrono::milliseconds(10));
}

void CTButtonPicture::OnTimer(int timerId)
{
    if (timerId != hoverTimer || !mouseInside || !enabled)
        return;
    CPoint cursorAt = CDesktop::CursorPos();
    // While the cursor is still over the button, the timer keeps polling.
    if (ScreenRect().Contains(cursorAt))
        return;
    KillTimer(hoverTimer);
    mouseInside = false;
    drawState = 0;
    Draw();
}

void CTButtonPicture::OnEnable(bool enable)
{
    // The next paint renders with the new enable state.
    enabled = enable;
    drawn = false;
}
