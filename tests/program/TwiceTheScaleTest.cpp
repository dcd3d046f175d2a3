#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "tests/program/ProgramFixture.h"
#include "tests/support/SavedEnvironment.h"

using namespace std::chrono_literals;

// The whole program on a screen of device pixel ratio 2 (QT_SCALE_FACTOR=2,
// as a user sets it): the windows keep their layout in layout pixels and draw
// the skin's pictures at twice the size, pixel for pixel.
namespace {

class TwiceTheScaleTest : public ProgramFixture {
protected:
    TwiceTheScaleTest() { setenv("QT_SCALE_FACTOR", "2", 1); }

    // A picture of the shipped skin (the build's copy) as its file holds it.
    static QImage SkinFile(const std::string& name)
    {
        return QImage(QString::fromStdString(BinDir() + "Skin/" + name)).convertToFormat(QImage::Format_RGB32);
    }
    // Pixels of `area` (in the picture's own pixels) that differ between two pictures.
    static int Differences(const QImage& a, const QImage& b, const QRect& area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                    ++count;
        return count;
    }

    CSavedEnvironment saved{"QT_SCALE_FACTOR"};
    CTempDir pictures;
};

TEST_F(TwiceTheScaleTest, TheMainWindowKeepsItsLayoutAndDrawsTheDoubleSizedPicturesPixelForPixel)
{
    At(15002ms, [&] {
        CSurface grab = driver->Grab(*window);
        EXPECT_EQ(grab.Scale(), 2);
        EXPECT_EQ(grab.Size(), CSize(275, 455));
        EXPECT_EQ(window->Rect().width, 275);
        EXPECT_EQ(window->stationPanel.networkGrid.RowHeight(1), program->app.settings.gridRowHeight);
        ASSERT_TRUE(grab.SavePng(pictures.File("main.png")));
        const QImage shown = QImage(QString::fromStdString(pictures.File("main.png"))).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(550, 910));

        // The logo on the title band is the background's own: the @2x file's
        // pixels, not the ordinary file's enlarged.
        const QRect logo(18, 14, 40, 40);
        const QImage doubled = SkinFile("main_back@2x.bmp");
        const QImage enlarged = SkinFile("main_back.bmp").scaled(550, 910);
        EXPECT_EQ(Differences(shown, doubled, logo), 0);
        EXPECT_GT(Differences(shown, enlarged, logo), 40);
    });
    At(15100ms, [&] { window->EndDialog(CDialog::ResultCancel); });
    Run();
}

} // namespace
