#include <gtest/gtest.h>

#include "adapter/LinkState.h"
#include "tests/ui/AppFixture.h"
#include "ui/CApplicationDlg.h"

using namespace std::chrono_literals;

// What shows at the edges of the controls that sit on a panel's picture: the
// panel's own background and nothing of another layout beside them.
namespace {

class PanelEdgesTest : public AppFixture {
protected:
    void SetUp() override
    {
        app->adapter.adapterState = AdapterReady;
        ASSERT_TRUE(window.Create());
        window.Show(true);
    }

    CApplicationDlg window;
};

bool Grey(Colour colour)
{
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return r == g && g == b;
}

// Connected, the station panel's row of the connected network lies on the
// background with a line under it; no stripe of colour shows above it.
TEST_F(PanelEdgesTest, NothingColouredShowsAboveTheConnectedRow)
{
    CModeDlg& panel = window.stationPanel;
    panel.Show(true);
    library.link = LinkConnected;
    panel.UpdateList();
    ASSERT_TRUE(panel.connectedGrid.IsVisible());
    const CSurface shown = panel.Render();
    const CRect row = panel.connectedGrid.Rect();
    int coloured = 0;
    for (int y = row.y - 4; y < row.y; ++y)
        for (int x = 0; x < row.width; ++x)
            coloured += !Grey(shown.PixelColour(x, y));
    EXPECT_EQ(coloured, 0);
}

// The shift animation sits on the SoftAP panel's circles: beside its left and
// right edges the circles go on inside it, so no sliver of them shows against
// a white square.
TEST_F(PanelEdgesTest, TheShiftAnimationCarriesTheCirclesBehindIt)
{
    CChangeDlg& panel = window.softApPanel;
    panel.Show(true);
    panel.ShowShifting();
    driver->RunFor(100ms);
    const CSurface shown = panel.Render();
    const CRect animation = panel.shiftAnimation.Rect();
    ASSERT_GT(animation.width, 0);
    constexpr Colour white = Rgb(255, 255, 255);
    int slivers = 0;
    int circle = 0;
    for (int y = animation.y; y < animation.Bottom(); ++y)
        for (auto [outside, inside] : {std::pair{animation.x - 1, animation.x},
                                       std::pair{animation.Right(), animation.Right() - 1}}) {
            const bool tinted = shown.PixelColour(outside, y) != white;
            circle += tinted;
            slivers += tinted && shown.PixelColour(inside, y) == white;
        }
    EXPECT_GT(circle, 20) << "the circles reach past the animation";
    EXPECT_LE(slivers, 4);
}

} // namespace
