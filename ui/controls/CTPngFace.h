#pragma once

#include <string>
#include <vector>

#include "ui/framework/CFont.h"
#include "ui/framework/CSurface.h"
#include "ui/framework/CWindow.h"

// The PNG face of the skinned statics and buttons: over a copy of what lies
// beneath it in its parent (captured once), one of its images (normal,
// mouse over, pressed, disabled) with per-pixel alpha, and a text in its own font and
// colour, broken into lines at line feeds and word by word, and placed by an
// alignment code:
//
//   0, 2 left/top   1 right/top   3 left/bottom   4 centre/middle
//   5 left/middle   6 right/middle   7 centre/top   8 centre/bottom
//
// Later lines follow the first line's column (left, right or centre). The
// face sits on a static (CTStaticPng) or a push button (CTButtonPng).
class CTPngFace : public CWindow {
public:
    enum CursorKind { CursorNone, CursorHand };

    // Empty hover and pressed images are the one before; without a disabled
    // image, disabled shows the normal one faded.
    void SetImages(const std::string& normal, const std::string& hover, const std::string& pressedImagePath,
                   const std::string& disabled = "");
    void SetText(const std::u16string& newText);
    void SetFont(int height, const std::u16string& face, int weight);
    void SetLinkTarget(const std::string& target) { linkTarget = target; }

    // Opens a document or address: the desktop's default handler, else the
    // web-page handler's command line with the target in place of "%1".
    static void OpenLink(const std::string& target);
    // The web-page handler's program and arguments for `target`: the command
    // line cut at its first "\"%1\"" (else "%1"), split like a command line,
    // then the target as one more argument; empty without a command line.
    static std::vector<std::string> HandlerArguments(const std::string& commandLine, const std::string& target);

    // A text broken into lines as the face draws it in `width` pixels: at
    // each line feed, and at blanks (Chinese between characters) where a line
    // would be wider; inside a word only when the word alone is wider.
    static std::vector<std::u16string> BreakLines(const std::u16string& text, int width, const CFont& font);

    std::string normalImage;
    std::string hoverImage;
    std::string pressedImage;
    std::string disabledImage;
    int lineSpacing = 0;
    int fontHeight = 18;
    int fontWeight = 0;
    std::u16string fontFace = u"Microsoft YaHei";
    Colour normalColor = 0;
    Colour hoverColor = 0;
    Colour pressedColor = 0;
    // Disabled, the face shows it: its disabled image as it is, else the
    // normal image faded to `disabledOpacity` (of 255), and the text in
    // `disabledColor` (the skin's gray where the shared looks are applied).
    Colour disabledColor = Rgb(153, 153, 153);
    int disabledOpacity = 96;
    std::string linkTarget;
    std::u16string text;
    int alignment = 4;
    CursorKind cursor = CursorNone;
    bool hovering = false;
    bool pressed = false;
    bool trackArmed = true;
    CSurface underlay;
    CFont font;

    void OnPaint(CPainter& painter) override;
    void OnMouseMove(CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(CPoint point) override;
    void OnLButtonUp(CPoint point) override;

protected:
    // On a window of `kind`: CStatic's or CButton's.
    explicit CTPngFace(const CWindowKind& kind);

private:
    // The picture of `path` on this screen, decoded and premultiplied once
    // and kept until another path or screen scale is asked for.
    const CSurface& Picture(const std::string& path);
    void ApplyCursor();
    void DrawText(CPainter& painter, Colour colour);

    CSurface image;
    std::string imagePath;
    int imageScale = 0;
};
