/*
 * Checks how modal popups keep track of the active one: what ActivePopup reports while
 * RunModalPopup runs, how a popup run inside another hands the place back, and how
 * CloseActivePopup ends popups from outside. Callbacks queued with driver->After run while a
 * popup's loop is running. Each test therefore schedules what should happen inside the popup
 * before starting the run, and clock readings show when the runs ended.
 */
#include <gtest/gtest.h>

#include "ui/CAboutNewDlg.h"
#include "ui/CExitDlg.h"
#include "ui/framework/CMessageBox.h"
#include "ui/shared/ModalPopup.h"
#include "tests/ui/AppFixture.h"

using namespace std::chrono_literals;

namespace {

class ModalPopupTest : public AppFixture {};

TEST_F(ModalPopupTest, EachRunIsTheActivePopupUntilItIsClosedFromOutside)
{
    EXPECT_EQ(ActivePopup(), nullptr);
    CloseActivePopup(); // nothing runs: nothing happens
    for (int run = 0; run < 2; ++run) {
        // A fresh dialog on each pass shows that closing leaves nothing behind for the next run.
        CExitDlg dialog(nullptr);
        driver->After(100ms, [&] {
            EXPECT_EQ(ActivePopup(), &dialog) << run;
            EXPECT_NE(driver->FindWindow(CExitDlg::templateId), nullptr);
            CloseActivePopup();
            EXPECT_EQ(ActivePopup(), nullptr) << run;
        });
        // A popup closed from outside returns ResultCancel.
        EXPECT_EQ(RunModalPopup(dialog), CDialog::ResultCancel) << run;
        EXPECT_EQ(ActivePopup(), nullptr) << run;
        EXPECT_EQ(driver->FindWindow(CExitDlg::templateId), nullptr) << run;
    }
}

TEST_F(ModalPopupTest, APopupOpenedFromAnotherHandsTheActivePlaceBackWhenItEnds)
{
    CAboutNewDlg outer(nullptr);
    CExitDlg inner(nullptr);
    int innerResult = 0;
    driver->After(100ms, [&] {
        EXPECT_EQ(ActivePopup(), &outer);
        driver->After(100ms, [&] {
            EXPECT_EQ(ActivePopup(), &inner);
            inner.EndDialog(CDialog::ResultOk);
        });
        // The inner run blocks inside the outer one's callback. When it returns, outer is active
        // again.
        innerResult = RunModalPopup(inner);
        EXPECT_EQ(ActivePopup(), &outer);
        driver->After(100ms, [&] { CloseActivePopup(); });
    });
    EXPECT_EQ(RunModalPopup(outer), CDialog::ResultCancel);
    EXPECT_EQ(innerResult, CDialog::ResultOk);
    EXPECT_EQ(ActivePopup(), nullptr);
}

// Closed from outside (the adapter went away), the popups end together: the
// message box a handler waits on and a popup opened over another end with
// the outermost one, at once, and none is active any more. A message box on
// its own is the popup that is closed.
TEST_F(ModalPopupTest, ClosingFromOutsideEndsEveryPopupAndMessageBoxRunningInsideTheOutermost)
{
    CAboutNewDlg outer(nullptr);
    CExitDlg inner(nullptr);
    bool boxEnded = false;
    int innerResult = 0;
    // Ends whatever still runs, should closing have left it open.
    driver->After(10s, [&] {
        if (CDialog* box = driver->FindWindow(CMessageBox::templateId)) {
            ADD_FAILURE() << "the message box is still open";
            box->EndDialog(CDialog::ResultOk);
        }
        inner.EndDialog(CDialog::ResultCancel);
    });
    driver->After(100ms, [&] {
        driver->After(100ms, [&] {
            driver->After(100ms, [&] {
                ASSERT_NE(ActivePopup(), nullptr);
                EXPECT_EQ(ActivePopup()->TemplateId(), CMessageBox::templateId);
                CloseActivePopup();
                EXPECT_EQ(ActivePopup(), nullptr);
            });
            // ShowMessagePopup blocks until the box ends. Closing the box from outside also ends
            // inner and outer.
            ShowMessagePopup(&inner, u"Please input correct PIN Code!");
            boxEnded = true;
            EXPECT_EQ(driver->FindWindow(CMessageBox::templateId), nullptr);
        });
        innerResult = RunModalPopup(inner);
    });
    EXPECT_EQ(RunModalPopup(outer), CDialog::ResultCancel);
    EXPECT_TRUE(boxEnded);
    EXPECT_EQ(innerResult, CDialog::ResultCancel);
    // Three nested 100 ms timers put the close at 300 ms, so every popup ended at that moment. The
    // 10-second backstop never had to run.
    EXPECT_EQ(clock.Now(), 300ms);
    EXPECT_EQ(ActivePopup(), nullptr);
    EXPECT_EQ(driver->FindWindow(CExitDlg::templateId), nullptr);
    EXPECT_EQ(driver->FindWindow(CAboutNewDlg::templateId), nullptr);

    driver->After(100ms, [&] {
        EXPECT_NE(ActivePopup(), nullptr);
        CloseActivePopup();
    });
    // A box with no parent is itself the active popup. It closes 100 ms later, so the clock reads
    // 300 + 100.
    ShowMessagePopup(nullptr, u"SSID can not be empty");
    EXPECT_EQ(clock.Now(), 400ms);
    EXPECT_EQ(driver->FindWindow(CMessageBox::templateId), nullptr);
}

} // namespace
