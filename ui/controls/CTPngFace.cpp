/*
 * Paints the skinned PNG face and reacts to the mouse. OnPaint builds a fresh canvas on every
 * paint: the captured underlay, then the picture chosen from the enabled, hover and pressed state,
 * then the wrapped text, and copies it to the window in one step. The mouse handlers only change
 * hovering and pressed and invalidate, so every change of look goes through OnPaint. Picture keeps
 * a single decoded image keyed by path and screen scale, so alternating between two different
 * paths decodes each of them again. A left press also opens linkTarget, first through the desktop
 * and then through the web-page handler's registered command line.
 */
#include "ui/controls/CTPngFace.h"

#include "platform/CDesktopRegistry.h"
#include "platform/RegistryHive.h"
#include "ui/framework/CDesktop.h"

// font is built from the default height, weight and face fields, which are declared before it and
// so are already initialised here.
CTPngFace::CTPngFace(const CWindowKind& kind) : CWindow(kind), font(fontHeight, fontWeight, fontFace)
{
    ownerPaint = true;
}

void CTPngFace::SetImages(const std::string& normal, const std::string& hover, const std::string& pressedImagePath,
                          const std::string& disabled)
{
    normalImage = normal;
    // Hover falls back to normal, and pressed falls back to the resolved hover: with normal
    // "a.png" and empty hover and pressed, all three paths are "a.png".
    hoverImage = hover.empty() ? normal : hover;
    pressedImage = pressedImagePath.empty() ? hoverImage : pressedImagePath;
    disabledImage = disabled;
    Invalidate();
}

void CTPngFace::SetText(const std::u16string& newText)
{
    // OnPaint draws this copy and only refills it from the window's text when it is empty, so both
    // are set.
    text = newText;
    CWindow::SetText(newText);
    Invalidate();
}

void CTPngFace::SetFont(int height, const std::u16string& face, int weight)
{
    fontHeight = height;
    fontFace = face;
    fontWeight = weight;
    // The font is rebuilt once here, so DrawText and BreakLines can reuse it on every paint.
    font = CFont(fontHeight, fontWeight, fontFace);
    Invalidate();
}

const CSurface& CTPngFace::Picture(const std::string& path)
{
    const int scale = CSurface::ScreenScale();
    if (path != imagePath || scale != imageScale) {
        imagePath = path;
        imageScale = scale;
        // On a failed load the path and scale are still recorded, so the same path is not retried
        // on every paint and whatever image holds is returned.
        if (image.LoadFile(path))
            image.PremultiplyAlpha();
    }
    return image;
}

void CTPngFace::ApplyCursor()
{
    bool hand = cursor == CursorHand;
    // The cursor is set only when it differs, so repeated moves and paints make no needless
    // changes.
    if (hand != ShowsHandCursor())
        SetHandCursor(hand);
}

std::vector<std::u16string> CTPngFace::BreakLines(const std::u16string& source, int width, const CFont& lineFont)
{
    // A 1x1 scratch surface gives a painter that measures text in the font without drawing
    // anywhere visible.
    CSurface scratch(1, 1, 0);
    CPainter measure(scratch);
    measure.SetFont(lineFont);
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find(u'\n', start);
        if (end == std::u16string::npos)
            end = source.size();
        std::u16string paragraph = source.substr(start, end - start);
        // Carriage returns are dropped, so CRLF text breaks exactly like LF text; each paragraph
        // between line feeds is wrapped on its own.
        std::erase(paragraph, u'\r');
        for (std::u16string& line : measure.WrapText(paragraph, width))
            lines.push_back(std::move(line));
        // Skipping the line feed means a trailing one adds no further paragraph, while two in a
        // row pass an empty paragraph to WrapText.
        start = end + 1;
    }
    return lines;
}

void CTPngFace::DrawText(CPainter& painter, Colour colour)
{
    CSize client = ClientSize();
    const int W = client.width;
    const int H = client.height;
    painter.SetFont(font);
    std::vector<std::u16string> lines = BreakLines(text, W, font);
    if (lines.empty())
        return;
    const int h = painter.LineHeight();
    const int n = int(lines.size());
    enum Column { Left, Right, Centre };
    enum Row { Top, Middle, Bottom };
    Column column = Left;
    Row row = Top;
    // Codes 0, 2 and any other unlisted value stay left/top; for example 6 gives right/middle.
    switch (alignment) {
    case 1: column = Right; break;
    case 3: row = Bottom; break;
    case 4: column = Centre; row = Middle; break;
    case 5: row = Middle; break;
    case 6: column = Right; row = Middle; break;
    case 7: column = Centre; break;
    case 8: column = Centre; row = Bottom; break;
    default: break;
    }
    auto across = [&](int w) {
        // A line wider than the control starts at the left edge rather than at a negative x.
        if (w > W || column == Left)
            return 0;
        return column == Right ? W - w : (W - w) / 2;
    };
    int y = 0;
    // Row alignment applies only when the whole block fits, so taller text starts at the top. For
    // example H=40, h=16, n=2, middle: y=(40-32)/2=4.
    if (row != Top && n * h <= H)
        y = row == Middle ? (H - n * h) / 2 : H - n * h;
    y = std::max(y, 0);
    // A line a little taller than its control (a font with more leading than
    // the skin was laid out for) gives up room above its capitals rather
    // than its descenders.
    if (n == 1 && h > H)
        y = -std::min(h - H, h / 4);
    for (const std::u16string& line : lines) {
        int x = std::max(across(painter.TextWidth(line)), 0);
        painter.DrawText(x, y, line, colour);
        // The vertical placement above counts n*h only, so lineSpacing is added below what that
        // estimate covered.
        y += lineSpacing + h;
    }
}

void CTPngFace::OnPaint(CPainter& painter)
{
    // Applying the cursor on paint too lets a change of cursor take effect without waiting for a
    // mouse move.
    ApplyCursor();
    CSize client = ClientSize();
    if (client.width <= 0 || client.height <= 0)
        return;
    if (underlay.IsEmpty())
        underlay = CaptureUnderlay();
    // Composing offscreen at the screen scale lets the window receive one finished image instead
    // of separate layers.
    CSurface canvas(client.width, client.height, 0, CSurface::ScreenScale());
    {
        CPainter onCanvas(canvas);
        onCanvas.CopySurface(0, 0, underlay);
        const bool enabled = IsEnabled();
        const std::string* path = &normalImage;
        Colour colour = enabled ? normalColor : disabledColor;
        // The skin's own disabled picture is already faded.
        const bool fade = !enabled && disabledImage.empty();
        // Disabled wins over everything; pressed shows only while hovering, so a press dragged off
        // the face shows the normal image.
        if (!enabled && !fade) {
            path = &disabledImage;
        } else if (enabled && hovering && pressed) {
            path = &pressedImage;
            colour = pressedColor;
        } else if (enabled && hovering) {
            path = &hoverImage;
            colour = hoverColor;
        }
        if (!path->empty()) {
            const CSurface& picture = Picture(*path);
            if (!picture.IsEmpty())
                onCanvas.BlendSurface(0, 0, picture, fade ? disabledOpacity : 255);
        }
        if (text.empty())
            text = CWindow::Text();
        if (!text.empty())
            DrawText(onCanvas, colour);
    }
    painter.CopySurface(0, 0, canvas);
}

void CTPngFace::OnMouseMove(CPoint)
{
    ApplyCursor();
    // Only the first move after creation or after a leave sets hovering and repaints; later moves
    // just recheck the cursor.
    if (!trackArmed)
        return;
    trackArmed = false;
    hovering = true;
    Invalidate();
}

void CTPngFace::OnMouseLeave()
{
    trackArmed = true;
    hovering = false;
    Invalidate();
}

void CTPngFace::OnLButtonDown(CPoint)
{
    pressed = true;
    Invalidate();
    // The link opens on the press, not on the release.
    if (!linkTarget.empty())
        OpenLink(linkTarget);
}

void CTPngFace::OnLButtonUp(CPoint)
{
    pressed = false;
    Invalidate();
}

// For example `"prog.exe" -new "%1"` is cut to `"prog.exe" -new `, split into prog.exe and -new,
// and the target is appended.
std::vector<std::string> CTPngFace::HandlerArguments(const std::string& commandLine, const std::string& target)
{
    std::string line = commandLine;
    std::size_t cut = line.find("\"%1\"");
    if (cut == std::string::npos)
        cut = line.find("%1");
    if (cut != std::string::npos)
        line.erase(cut);
    // Split like a command line: blanks separate, double quotes group.
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    // any records that an argument has begun, so a quoted empty pair "" still yields an empty
    // argument.
    bool any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any)
                arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        arguments.push_back(current);
    // With no program left in the line there is nothing to start, so the target is not returned on
    // its own.
    if (arguments.empty())
        return {};
    arguments.push_back(target);
    return arguments;
}

void CTPngFace::OpenLink(const std::string& target)
{
    if (CDesktop::OpenDocument(target))
        return;
    // The registry is read only when the desktop could not open the target itself.
    CDesktopRegistry classes;
    std::string className;
    std::string commandLine;
    // A missing class or command, or a class name longer than 260 characters, ends here and
    // nothing is started.
    if (!classes.QueryString(HiveClassesRoot, ".htm", "", className) || className.size() > 260 ||
        !classes.QueryString(HiveClassesRoot, className + "\\shell\\open\\command", "", commandLine))
        return;
    CDesktop::StartProgram(HandlerArguments(commandLine, target));
}
