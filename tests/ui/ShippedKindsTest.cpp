/*
 * Builds each shipped window with the main window as its parent and walks every window's children
 * against its dialog template, recursing into any child that is itself a dialog. The check pairs
 * the i-th template control with the i-th child, so it depends on each window binding its
 * template's controls first and in template order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/CAboutNewDlg.h"
#include "ui/CApplicationDlg.h"
#include "ui/CExitDlg.h"
#include "ui/controls/CGridCtrl.h"
#include "ui/framework/CComboBox.h"
#include "ui/framework/CEdit.h"
#include "ui/framework/CRadioButton.h"
#include "ui/framework/CStatic.h"
#include "ui/shared/CChangeWaitDlg.h"
#include "ui/softap/CChangeClientsDlg.h"
#include "ui/softap/CChangeQrDlg.h"
#include "ui/softap/CChangeWifiHelpDlg.h"
#include "ui/station/CModeAddDlg.h"
#include "ui/station/CModeConnectAckDlg.h"
#include "ui/station/CModeConnectDlg.h"
#include "ui/station/CModeDisconnectDlg.h"
#include "ui/station/CModePasswordDlg.h"
#include "ui/wps/CWpsDlg.h"
#include "tests/ui/AppFixture.h"

// A control is made as the kind its object is: every control a shipped
// window binds must be of the kind its template's class names, or the
// template and the window disagree about what the user sees.
namespace {

bool OfTemplateKind(CWindow& control, const CDialogTemplate::Control& shape)
{
    // Computed once because two branches need it: a radio-styled Button accepts only a radio
    // button, and a plain Button rejects one even if it also casts to CButton.
    const bool radio = dynamic_cast<CRadioButton*>(&control) != nullptr;
    if (shape.className == "Static")
        return dynamic_cast<CStatic*>(&control) || dynamic_cast<CTStaticPng*>(&control);
    // Must come before the plain Button test below, which would otherwise take radio shapes and
    // reject the radio button bound to them.
    if (shape.className == "Button" && shape.Has("radio"))
        return radio;
    if (shape.className == "Button")
        return (dynamic_cast<CButton*>(&control) && !radio) || dynamic_cast<CTButtonPng*>(&control);
    if (shape.className == "Edit")
        return dynamic_cast<CEdit*>(&control);
    if (shape.className == "ComboBox")
        return dynamic_cast<CComboBox*>(&control);
    // Any class not matched above falls through here, so an unlisted class passes only when the
    // control is a CGridCtrl.
    return dynamic_cast<CGridCtrl*>(&control);
}

class ShippedKindsTest : public AppFixture {
protected:
    // The window's controls and those of the panels inside it.
    void Check(CDialog& window)
    {
        // The template's controls are the window's first children, in order.
        const std::vector<CDialogTemplate::Control>& shapes = window.Template().controls;
        const std::vector<CWindow*> controls = window.Children();
        // A window with fewer children than template controls stops here, since the loop below
        // would index past the end of the children.
        ASSERT_GE(controls.size(), shapes.size()) << window.TemplateId();
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            EXPECT_TRUE(OfTemplateKind(*controls[i], shapes[i]))
                << "Dialog" << window.TemplateId() << " control " << shapes[i].id << " (" << shapes[i].className
                << ")";
        }
        // Every child is searched, including ones beyond the template's count, so panels added in
        // code are checked against their own templates too.
        for (CWindow* child : controls)
            if (auto* panel = dynamic_cast<CDialog*>(child))
                Check(*panel);
    }
};

TEST_F(ShippedKindsTest, EveryBoundControlIsOfTheKindItsTemplateNames)
{
    CApplicationDlg main;
    NetworkDescription description = {};
    description.securityKind = 2;
    CExitDlg exitPanel(&main);
    CAboutNewDlg about(&main);
    CModePasswordDlg password(&description, &main);
    CModeAddDlg add(&description, &main);
    CModeConnectDlg connect(NetworkSummary{}, &main);
    CModeConnectAckDlg ask(u"Lindqvist Home", false, &main);
    CModeDisconnectDlg details(&main);
    CWpsDlg wps(true, &main);
    CChangeWaitDlg wait(120, WaitSharing, &main);
    // Declared after main, so the panel it takes from main is destroyed after this dialog.
    CChangeClientsDlg clients(main.softApPanel, &main);
    CChangeQrDlg qr(description, &main);
    CChangeWifiHelpDlg help(&main);
    std::vector<CDialog*> windows = {&main, &exitPanel, &about, &password, &add, &connect, &ask,
                                     &details, &wps, &wait, &clients, &qr, &help, &main.noAdapterPanel};
    for (CDialog* window : windows) {
        // Create is called only for windows not yet made, since main comes first and a panel
        // member of it may already exist when its turn comes; a failed create stops the test and
        // reports the template id.
        if (!window->Exists()) {
            ASSERT_TRUE(window->Create()) << window->TemplateId();
        }
        Check(*window);
    }
}

} // namespace
