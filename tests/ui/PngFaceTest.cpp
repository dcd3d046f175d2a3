#include <gtest/gtest.h>

#include <algorithm>

#include "platform/CodePage.h"
#include "ui/controls/CTButtonPng.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/framework/CPainter.h"
#include "shell/CSettings.h"
#include "ui/shared/CTDialog.h"
#include "ui/shared/WindowTexts.h"
#include "tests/ui/UiFixture.h"

using namespace std::chrono_literals;

namespace {

constexpr Colour white = Rgb(255, 255, 255);

class CFacePanel : public CTDialog {
public:
    CFacePanel() : CTDialog(9200, nullptr)
    {
        Bind(1010, label);
        Bind(1011, button);
        fillBackground = true;
    }
    void OnCommand(int id) override { commands.push_back(id); }
    CTStaticPng label;
    CTButtonPng button;
    std::vector<int> commands;
};

// The bounding box of the pixels that differ from the background.
CRect Ink(const CSurface& s, Colour background)
{
    int left = s.Width(), top = s.Height(), right = -1, bottom = -1;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.PixelColour(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? CRect{} : CRect{left, top, right - left + 1, bottom - top + 1};
}

// The darkest blue level inside `ink`: how dark a text is drawn.
int Darkest(const CSurface& s, const CRect& ink)
{
    int darkest = 255;
    for (int y = ink.y; y < ink.Bottom(); ++y)
        for (int x = ink.x; x < ink.Right(); ++x)
            darkest = std::min(darkest, int(s.PixelColour(x, y) & 0xFF));
    return darkest;
}

bool Inside(const CRect& ink, const CRect& box)
{
    return ink.x >= box.x - 1 && ink.y >= box.y - 1 && ink.Right() <= box.Right() + 1 &&
           ink.Bottom() <= box.Bottom() + 1;
}

class PngFaceTest : public UiFixture {
protected:
    PngFaceTest()
    {
        // The label is 150 x 65 pixels, the button 45 x 20.
        WriteTemplate(9200, "[Dialog]\nSize=140,80\nStyle=popup\n"
                            "[Control1]\nId=1010\nClass=Static\nRect=10,10,100,40\n"
                            "[Control2]\nId=1011\nClass=Button\nRect=10,60,30,12\n");
        panel.Create();
        panel.Move({0, 0, 210, 130});
        panel.Show(true);
        driver->RunFor(0ms);
    }

    std::string SolidPng(const std::string& name, Colour colour)
    {
        CSurface surface(45, 20, colour);
        std::string path = temp.File(name);
        surface.SavePng(path);
        return path;
    }

    CFacePanel panel;
};

TEST_F(PngFaceTest, AlignmentCodesPlaceTheTextBlockAndItsLines)
{
    const CSize size = panel.label.ClientSize();
    const int W = size.width, H = size.height;
    CFont font(18, 0, u"Microsoft YaHei");
    CSurface scratch(1, 1, 0);
    CPainter measure(scratch);
    measure.SetFont(font);
    const int w = measure.TextWidth(u"Wide"), w2 = measure.TextWidth(u"ab"), h = measure.LineHeight();
    enum { L, R, C };
    struct Case { int code; int column; int firstY; };
    const int middle = (H - 2 * h) / 2, bottom = H - 2 * h;
    for (Case c : {Case{0, L, 0}, {1, R, 0}, {2, L, 0}, {3, L, bottom}, {4, C, middle}, {5, L, middle},
                   {6, R, middle}, {7, C, 0}, {8, C, bottom}, {9, L, 0}, {-1, L, 0}}) {
        panel.label.alignment = c.code;
        panel.label.lineSpacing = 3;
        panel.label.SetText(u"Wide\nab");
        CSurface shown = driver->Grab(panel.label);
        auto x = [&](int width) { return c.column == L ? 0 : c.column == R ? W - width : (W - width) / 2; };
        CRect first{x(w), c.firstY, w, h};
        CRect second{x(w2), c.firstY + h + 3, w2, h};
        CRect firstInk = Ink(shown, white), all = firstInk;
        ASSERT_GT(all.width, 0) << c.code;
        EXPECT_TRUE(Inside(all, {std::min(first.x, second.x), first.y, std::max(first.Right(), second.Right()) -
                                     std::min(first.x, second.x), second.Bottom() - first.y}))
            << "code " << c.code;
        // The second line sits in its own column.
        CSurface lower(W, H, white);
        {
            CPainter copy(lower);
            copy.CopySurfacePart(0, second.y, shown, {0, second.y, W, H - second.y});
        }
        EXPECT_TRUE(Inside(Ink(lower, white), second)) << "code " << c.code;
    }
}

TEST_F(PngFaceTest, BlocksTallerThanTheControlStartAtTheTop)
{
    // Six lines do not fit: middle and bottom start at the top.
    const std::u16string tall = u"1\n2\n3\n4\n5\n6";
    panel.label.SetText(tall);
    panel.label.alignment = 0;
    const CRect top = Ink(driver->Grab(panel.label), white);
    for (int code : {4, 6, 8, 3}) {
        panel.label.alignment = code;
        panel.label.Invalidate();
        EXPECT_EQ(Ink(driver->Grab(panel.label), white).y, top.y) << code;
    }
}

TEST_F(PngFaceTest, OneLineALittleTallerThanItsControlKeepsItsDescenders)
{
    // The title bar's case: bold text in a control a few pixels shorter than the font's line.
    panel.label.SetFont(18, u"Microsoft YaHei", 700);
    panel.label.SetText(u"Network Adapter");
    const CRect whole = Ink(driver->Grab(panel.label), white);
    CFont font(18, 700, u"Microsoft YaHei");
    CSurface scratch(1, 1, 0);
    CPainter measure(scratch);
    measure.SetFont(font);
    const CRect r = panel.label.Rect();
    panel.label.Move({r.x, r.y, r.width, measure.LineHeight() - 3});
    const CRect fitted = Ink(driver->Grab(panel.label), white);
    EXPECT_EQ(fitted.height, whole.height) << "line " << measure.LineHeight() << ", control " << r.height;
}

// Lines break at line feeds, then at blanks where a line would be wider than
// the control; a word is broken only when it alone is wider, no line but the
// first starts with a blank, and Chinese breaks between characters.
TEST_F(PngFaceTest, LinesBreakAtLineFeedsThenWordByWord)
{
    CFont font(18, 0, u"Microsoft YaHei");
    CSurface scratch(1, 1, 0);
    CPainter measure(scratch);
    measure.SetFont(font);
    auto width = [&](const std::u16string& text) { return measure.TextWidth(text); };
    struct Case {
        std::u16string text;
        int width;
        std::vector<std::u16string> lines;
    };
    const std::u16string chinese = u"\u8BF7\u8F93\u5165\u5BC6\u7801"; // five characters
    const std::vector<Case> cases = {
        {u"one\ntwo", 500, {u"one", u"two"}},
        {u"a\r\nb\n", 500, {u"a", u"b"}},
        {u"a\n\nb", 500, {u"a", u"", u"b"}},
        // Where the characters would have broken it: "Enter the pa" fits.
        {u"Enter the password", width(u"Enter the pa"), {u"Enter the", u"password"}},
        {u"Cafe Amsel Guest", width(u"Cafe Ams"), {u"Cafe", u"Amsel", u"Guest"}},
        {u"Select Kavlo_1A2B3C", width(u"Select Kavlo_1"), {u"Select", u"Kavlo_1A2B3C"}},
        // Blanks at a break go with it, however many.
        {u"near   phone", width(u"near  p"), {u"near", u"phone"}},
        {chinese, width(chinese.substr(0, 3)) + 1, {chinese.substr(0, 3), chinese.substr(3)}},
        // Narrower than a character: one character a line.
        {u"WW", 1, {u"W", u"W"}},
        // A word wider than the line alone is broken inside (where, the toolkit
        // decides by the letters' ink): two lines that make the word again.
        {u"Wireless", width(u"Wirel") + 1, {}},
    };
    for (const Case& c : cases) {
        const std::vector<std::u16string> lines = CTPngFace::BreakLines(c.text, c.width, font);
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines) << Utf16ToUtf8(c.text);
        } else {
            ASSERT_EQ(lines.size(), 2u) << Utf16ToUtf8(c.text);
            EXPECT_EQ(lines[0] + lines[1], c.text);
        }
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_FALSE(!lines[i].empty() && lines[i][0] == u' ') << Utf16ToUtf8(c.text);
        for (const std::u16string& line : lines)
            EXPECT_LE(width(line), std::max(c.width, width(line.substr(0, 1)))) << Utf16ToUtf8(line);
    }
}

TEST_F(PngFaceTest, ImagesFollowTheMouseStatesAndMissingOnesFallBack)
{
    const std::string red = SolidPng("red.png", Rgb(255, 0, 0));
    const std::string green = SolidPng("green.png", Rgb(0, 255, 0));
    const std::string blue = SolidPng("blue.png", Rgb(0, 0, 255));
    CTButtonPng& button = panel.button;
    auto centre = [&] { return driver->Grab(button).PixelColour(20, 10); };
    struct Case { std::string hover, pressed; Colour hoverLook, pressedLook; };
    for (const Case& c : {Case{green, blue, Rgb(0, 255, 0), Rgb(0, 0, 255)}, Case{"", "", Rgb(255, 0, 0), Rgb(255, 0, 0)},
                          Case{green, "", Rgb(0, 255, 0), Rgb(0, 255, 0)}}) {
        button.SetImages(red, c.hover, c.pressed);
        driver->MoveMouseAway(panel);
        EXPECT_EQ(centre(), Rgb(255, 0, 0));
        driver->MoveMouse(button, {5, 5});
        EXPECT_TRUE(button.hovering);
        EXPECT_EQ(centre(), c.hoverLook);
        driver->Press(button, {5, 5});
        EXPECT_EQ(centre(), c.pressedLook);
        driver->Release(button, {5, 5});
        EXPECT_EQ(centre(), c.hoverLook);
        driver->MoveMouseAway(panel);
        EXPECT_FALSE(button.hovering);
        EXPECT_EQ(centre(), Rgb(255, 0, 0));
    }
    EXPECT_EQ(panel.commands, (std::vector<int>{1011, 1011, 1011}));
    EXPECT_TRUE(button.ShowsHandCursor());
    EXPECT_FALSE(panel.label.ShowsHandCursor());
}

// Disabled (the radio off, a scan running), a button or link shows it: its
// image faded towards what lies under it and its text grey, whatever the
// mouse does; enabled again, it looks as before.
TEST_F(PngFaceTest, ADisabledFaceShowsItsImageFadedAndItsTextGrey)
{
    CTButtonPng& button = panel.button;
    button.SetImages(SolidPng("red.png", Rgb(255, 0, 0)), SolidPng("green.png", Rgb(0, 255, 0)), "");
    CTStaticPng& link = panel.label;
    link.SetFont(40, u"DejaVu Sans", 700);
    link.SetText(u"II");
    const CRect ink = Ink(driver->Grab(link), white);
    ASSERT_GT(ink.width, 0);
    // The darkest pixel of the text, and the button's middle.
    auto text = [&] { return Darkest(driver->Grab(link), ink); };
    auto middle = [&] { return driver->Grab(button).PixelColour(20, 10); };
    ASSERT_EQ(text(), 0);
    ASSERT_EQ(middle(), Rgb(255, 0, 0));
    for (bool enabled : {false, true}) {
        button.Enable(enabled);
        link.Enable(enabled);
        driver->MoveMouse(button, {20, 10});
        EXPECT_EQ(middle(), enabled ? Rgb(0, 255, 0) : Rgb(255, 160, 160)) << enabled;
        driver->MoveMouseAway(button);
        EXPECT_EQ(middle(), enabled ? Rgb(255, 0, 0) : Rgb(255, 160, 160)) << enabled;
        EXPECT_EQ(text(), enabled ? 0 : 153) << enabled;
    }
}

// A skin with its own disabled picture (already faded) shows it as it is,
// and a face in the shared text style greys its text to the skin's gray.
TEST_F(PngFaceTest, ADisabledFaceShowsTheSkinsDisabledImageAsItIsAndTheSkinsGray)
{
    CSettings settings;
    settings.LoadSettings(temp.Path() + "/none/", 1033);
    CTButtonPng& button = panel.button;
    button.SetImages(SolidPng("red.png", Rgb(255, 0, 0)), SolidPng("green.png", Rgb(0, 255, 0)), "",
                     SolidPng("grey.png", Rgb(200, 200, 200)));
    CTStaticPng& link = panel.label;
    ApplyTextStyle(link, Rgb(0, 0, 0), settings);
    link.SetFont(40, u"DejaVu Sans", 700);
    link.SetText(u"II");
    const CRect ink = Ink(driver->Grab(link), white);
    ASSERT_GT(ink.width, 0);
    auto text = [&] { return Darkest(driver->Grab(link), ink); };
    auto middle = [&] { return driver->Grab(button).PixelColour(20, 10); };
    for (bool enabled : {false, true}) {
        button.Enable(enabled);
        link.Enable(enabled);
        driver->MoveMouse(button, {20, 10});
        EXPECT_EQ(middle(), enabled ? Rgb(0, 255, 0) : Rgb(200, 200, 200)) << enabled;
        driver->MoveMouseAway(button);
        EXPECT_EQ(middle(), enabled ? Rgb(255, 0, 0) : Rgb(200, 200, 200)) << enabled;
        EXPECT_EQ(text(), enabled ? 0 : 102) << enabled;
    }
}

TEST_F(PngFaceTest, MissingImageShowsTheUnderlayCapturedOnce)
{
    // The underlay is what the white panel painted under the button first.
    panel.button.SetImages(temp.File("missing.png"), "", "");
    EXPECT_EQ(driver->Grab(panel.button).PixelColour(20, 10), white);
    // A later look of the parent does not reach the button.
    panel.fillColor = Rgb(0, 0, 255);
    panel.Invalidate();
    panel.button.Invalidate();
    EXPECT_EQ(driver->Grab(panel).PixelColour(5, 5), Rgb(0, 0, 255));
    EXPECT_EQ(driver->Grab(panel.button).PixelColour(20, 10), white);
}

TEST_F(PngFaceTest, ClickableStaticReportsClicksOnlyOnceMadeClickable)
{
    driver->Click(panel.label);
    EXPECT_TRUE(panel.commands.empty());
    panel.label.MakeClickable();
    panel.label.MakeClickable();
    driver->Click(panel.label);
    EXPECT_EQ(panel.commands, std::vector<int>{1010});
}

TEST(OpenLinkHandler, CommandLineIsCutAtThePlaceholderAndTakesTheTargetAsOneArgument)
{
    struct Case { const char* line; std::vector<std::string> expected; };
    const std::string target = "https://example.com/a b;$(x)";
    for (const Case& c : {
             Case{"\"/usr/bin/firefox\" -osint -url \"%1\" --extra", {"/usr/bin/firefox", "-osint", "-url", target}},
             Case{"browser %1 tail", {"browser", target}},
             Case{"/opt/my browser/run", {"/opt/my", "browser/run", target}},
             Case{"\"/opt/my browser/run\"", {"/opt/my browser/run", target}},
             Case{"", {}},
             Case{"\"%1\"", {}},
         })
        EXPECT_EQ(CTPngFace::HandlerArguments(c.line, target), c.expected) << c.line;
}

} // namespace
