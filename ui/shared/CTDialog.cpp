/*
 * Paints a skinned dialog. The file named by SetBackground is decoded on the next paint and
 * stretched over the client area; without a bitmap, a solid fill is drawn when fillBackground is
 * set. When there is a corner radius, painting also applies the rounded region and the opacity.
 * InitSkinnedWindow ties the window to the application's language, skin and settings, and styles
 * the title bar only when BindTitleBar ran before it.
 */
#include "ui/shared/CTDialog.h"

#include "shell/CApplicationApp.h"
#include "ui/shared/WindowTexts.h"

void CTDialog::SetBackground(const std::string& path)
{
    if (path.empty() || path == backgroundPath)
        return;
    backgroundPath = path;
    background = CSurface();
    // Clearing the flag makes the next OnPaint decode the new file; it starts true, so a dialog
    // that never sets a background loads nothing.
    backgroundLoaded = false;
    Invalidate();
}

void CTDialog::OnPaint(CPainter& painter)
{
    // Decoded at the first paint: a panel that stays hidden never holds its bitmap.
    if (!backgroundLoaded) {
        backgroundLoaded = true;
        background.LoadFile(backgroundPath);
    }
    CSize client = ClientSize();
    if (!background.IsEmpty())
        painter.StretchSurface({0, 0, client.width, client.height}, background);
    else if (fillBackground)
        painter.FillRect({0, 0, client.width, client.height}, fillColor);
    if (cornerRadius <= 0)
        return;
    // The first rounded paint only marks itself and posts a redraw; the region and opacity are set
    // on a later paint.
    if (!regionApplied) {
        regionApplied = true;
        PostInvalidate();
        return;
    }
    if (!HasRegion())
        SetRoundedRegion(cornerRadius);
    // Any translucency other than 255 gives the same opacity of 200.
    if (translucency != 255 && Opacity() != 200)
        SetOpacity(200);
}

void CTDialog::OnLButtonDown(CPoint point)
{
    if (dragEnabled)
        BeginDragMove(point);
}

bool CTDialog::PreTranslateKey(int key)
{
    // True for Enter and Escape, so neither reaches the dialog.
    return key == KeyReturn || key == KeyEscape;
}

void CTDialog::InitSkinnedWindow(const std::string& backgroundFile)
{
    CApplicationApp& app = App();
    TranslateWindow(*this, app.language);
    SetBackground(backgroundFile);
    dragEnabled = true;
    cornerRadius = app.settings.filletRadian;
    if (!titleBarBound)
        return;
    ApplyTextStyle(title, app.settings.textBlackColor, app.settings);
    title.SetFont(app.settings.staticFontHeight, app.settings.fontName, 700);
    // The title bar drags from its text too.
    title.SetMouseTransparent(true);
    SetCloseButtonImages(closeButton, app.skin);
    closeButton.SetAccessibleName(app.language.Text(u"Close"));
}

void CTDialog::BindTitleBar()
{
    Bind(titleId, title);
    Bind(closeId, closeButton);
    titleBarBound = true;
}
