/*
 * Drives the connected-network details dialog over the fixture's driver library and checks what it
 * shows after each refresh. The tests cover the signal picture and tip when quality reads zero,
 * the speed text under a comma locale, and the status text, colour and tip with and without an
 * address. Readings are taken 1 ms after each refresh; the same callback then sets the value the
 * next refresh reads, and the dialog is ended at 10 s.
 */
#include <gtest/gtest.h>

#include "adapter/LinkState.h"
#include "tests/support/CommaLocale.h"
#include "tests/ui/AppFixture.h"
#include "ui/station/CModeDisconnectDlg.h"

using namespace std::chrono_literals;

namespace {

// The connected network's details over a link whose state, quality and rate
// the test sets; the dialog reads them again every 2 s.
class ConnectionDetailsTest : public AppFixture {
protected:
    // The tip the pointer resting on `tool` shows.
    std::u16string TipOf(CWindow& tool)
    {
        driver->MoveMouse(tool, {2, 2});
        // 600 ms is past the half-second rest after which a tip appears.
        driver->RunFor(600ms);
        std::u16string shown = details.tips.Shown();
        // Moving away hides the tip before the next reading.
        driver->MoveMouseAway(tool);
        return shown;
    }

    CModeDisconnectDlg details{nullptr};
};

TEST_F(ConnectionDetailsTest, AQualityOfZeroKeepsTheLastSignalAndAFirstZeroShowsNone)
{
    library.link = LinkConnected;
    struct Reading {
        int quality;   // read at the refresh
        int shown;     // the quality the picture and the tip show
    };
    // A zero reading keeps the last quality shown: after 70 the next 0 still shows 70, and after
    // 40 it shows 40. A zero read first, with nothing before it, shows 0.
    const std::vector<Reading> readings = {{0, 0}, {70, 70}, {0, 70}, {40, 40}, {0, 40}};
    std::vector<std::pair<std::string, std::u16string>> seen;
    // Read 1 ms after each refresh (0, 2, 4 ... s), then the next quality set.
    for (std::size_t i = 0; i < readings.size(); ++i) {
        driver->At(std::chrono::milliseconds(2000 * i) + 1ms, [&, i] {
            seen.emplace_back(details.signal.normalImage, TipOf(details.signal));
            if (i + 1 < readings.size())
                library.quality = readings[i + 1].quality;
        });
    }
    driver->At(10000ms, [&] { details.EndDialog(CDialog::ResultCancel); });
    // Set before DoModal, so the opening read sees the first quality.
    library.quality = readings[0].quality;
    details.DoModal();
    ASSERT_EQ(seen.size(), readings.size());
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const std::string percent = std::to_string(readings[i].shown) + "%";
        // The picture must be the skin's picture for the quality shown.
        EXPECT_EQ(seen[i].first, app->skin.SignalPicture(readings[i].shown)) << i;
        EXPECT_EQ(seen[i].second, std::u16string(percent.begin(), percent.end())) << i;
    }
}

// Under a locale that writes "150,0" the speed still reads as the product writes it.
TEST_F(ConnectionDetailsTest, TheSpeedHasOneDecimalPlaceAndAPointUnderACommaLocale)
{
    CCommaLocale comma;
    // The checks only mean something if the comma locale could be set up.
    ASSERT_TRUE(comma.Ready());
    library.link = LinkConnected;
    struct Rate {
        uint32_t hundredsOfBits;
        const char16_t* shown;
    };
    // Each rate the library reports is expected as megabits with one decimal and a point, for
    // example 540000 as 54.0 Mbps.
    const std::vector<Rate> rates = {{540000, u"54.0 Mbps"}, {55000, u"5.5 Mbps"}, {1500000, u"150.0 Mbps"},
                                     {8667000, u"866.5 Mbps"}, {10000, u"1.0 Mbps"}};
    std::vector<std::u16string> seen;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        driver->At(std::chrono::milliseconds(2000 * i) + 1ms, [&, i] {
            seen.push_back(details.speed.Text());
            if (i + 1 < rates.size())
                library.rate = rates[i + 1].hundredsOfBits;
        });
    }
    driver->At(10000ms, [&] { details.EndDialog(CDialog::ResultCancel); });
    library.rate = rates[0].hundredsOfBits;
    details.DoModal();
    ASSERT_EQ(seen.size(), rates.size());
    for (std::size_t i = 0; i < rates.size(); ++i)
        EXPECT_EQ(seen[i], rates[i].shown) << i;
}

TEST_F(ConnectionDetailsTest, ALinkWithoutAnAddressIsRestrictedInOrangeAndOneWithAnAddressConnectedInGreen)
{
    const CSettings& settings = app->settings;
    struct Seen {
        std::u16string text;
        Colour colour;
        std::u16string tip;
    };
    std::vector<Seen> seen;
    auto read = [&] { seen.push_back({details.status.Text(), details.status.normalColor, TipOf(details.status)}); };
    // The opening read sees the link without an address; the link is then connected in time for
    // the 2 s refresh.
    driver->At(1ms, [&] {
        read();
        library.link = LinkConnected;
    });
    driver->At(2001ms, [&] {
        read();
        details.EndDialog(CDialog::ResultCancel);
    });
    library.link = LinkNoAddress;
    details.DoModal();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, u"Restricted or no connection");
    EXPECT_EQ(seen[0].colour, settings.textOrangeColor);
    EXPECT_EQ(seen[0].tip, u"Restricted or no connection");
    EXPECT_EQ(seen[1].text, u"Connected");
    EXPECT_EQ(seen[1].colour, settings.textGreenColor);
    EXPECT_EQ(seen[1].tip, u"Connected");
    // The two colours must differ, or the colour checks could not tell the two states apart.
    EXPECT_NE(settings.textOrangeColor, settings.textGreenColor);
}

} // namespace
