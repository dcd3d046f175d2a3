/*
 * Runs the enterprise sign-in dialog in each locale the suite is instantiated with, through the
 * app fixture and its scheduled driver. Run opens the dialog as a modal popup and starts the
 * test's act 50 ms in, with a 60 s watchdog that fails and cancels a dialog still open.
 * OkGivesMessage and OkGivesQuestion schedule the answer to a box or question before clicking OK,
 * because that box opens inside the click; each returns the text it saw, or empty when none came.
 * ShownRows lists the visible input rows top to bottom, and files holds small PEM files and a
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/CodePage.h"
#include "shell/TextUtils.h"
#include "ui/CExitDlg.h"
#include "ui/framework/CMessageBox.h"
#include "ui/framework/CTrayIcon.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/ShownTexts.h"
#include "ui/station/CModeConnectAckDlg.h"
#include "ui/station/CModeEnterpriseDlg.h"
#include "ui/station/CModeRiskDlg.h"
#include "tests/ui/AppFixture.h"

using namespace std::chrono_literals;

// The enterprise sign-in dialog driven as a person drives it, in English and
// in Chinese: the rows each method shows, the refusals, the questions about a
// weak server check, and what reaches the settings.
namespace {

// The parameter is a language id handed to AppFixture; the suite is instantiated with 1033 and
// 2052.
class EnterpriseDlgTest : public AppFixture, public ::testing::WithParamInterface<uint32_t> {
protected:
    EnterpriseDlgTest() : AppFixture(GetParam())
    {
        // The folder lets the tests check that a folder is refused where a file is asked for. Each
        // file holds just a PEM header line.
        std::filesystem::create_directory(files.Path() + "/folder");
        for (const char* name : {"ca.pem", "client.pem", "client.key"})
            std::ofstream(files.Path() + "/" + name) << "-----BEGIN-----\n";
    }

    // Translates an English text through the loaded language, so each expectation holds in both
    // locales.
    std::u16string Text(const char16_t* english) const { return app->language.Text(english); }
    // A full path, in the UTF-16 form the dialog's boxes show.
    std::u16string File(const std::string& name) const { return Utf8ToUtf16(files.Path() + "/" + name); }

    // Runs the dialog as the flow does; `act` runs once it is up and ends it.
    int Run(CModeEnterpriseDlg& dialog, const std::function<void()>& act)
    {
        // The driver runs scheduled calls while the modal popup is up, so act runs inside
        // RunModalPopup.
        driver->After(50ms, act);
        // Should `act` fail before it ends the dialog.
        driver->After(60s, [this, &dialog, alive = dialog.Token()] {
            if (!alive.expired() && driver->FindWindow(CModeEnterpriseDlg::templateId) == &dialog) {
                ADD_FAILURE() << "the dialog is still open";
                dialog.EndDialog(CDialog::ResultCancel);
            }
        });
        return RunModalPopup(dialog);
    }

    // Presses OK and answers the message box it opens; its text, or empty
    // when none opened.
    std::u16string OkGivesMessage(CModeEnterpriseDlg& dialog)
    {
        std::u16string shown;
        driver->After(50ms, [&] {
            // Scheduled before the click: the box opens inside the click, and only this callback
            // can answer it.
            if (CDialog* box = driver->FindWindow(CMessageBox::templateId)) {
                shown = box->Control(CMessageBox::messageId)->Text();
                driver->PressKey(*box, KeyReturn);
            }
        });
        driver->Click(dialog.okButton);
        // Running on fires the callback even when no box opened, so it cannot answer a later box
        // by mistake.
        driver->RunFor(100ms);
        return shown;
    }

    // Presses OK and answers the risk question it opens; its text, or empty
    // when none opened.
    std::u16string OkGivesQuestion(CModeEnterpriseDlg& dialog, bool agree)
    {
        std::u16string asked;
        driver->After(50ms, [&] {
            // The window found under the risk template is treated as a CModeRiskDlg.
            if (auto* risk = static_cast<CModeRiskDlg*>(driver->FindWindow(CModeRiskDlg::templateId))) {
                asked = risk->message.text;
                driver->Click(agree ? risk->connectButton : risk->cancelButton);
            }
        });
        driver->Click(dialog.okButton);
        driver->RunFor(100ms);
        return asked;
    }

    // The rows shown, by their first control, top to bottom.
    static std::vector<CWindow*> ShownRows(CModeEnterpriseDlg& dialog)
    {
        std::vector<CWindow*> rows;
        // The list follows the dialog's top-to-bottom order, so comparing lists checks the order
        // as well as which rows are visible.
        for (CWindow* field : std::initializer_list<CWindow*>{
                 &dialog.methodList, &dialog.innerList, &dialog.identityEdit, &dialog.anonymousEdit,
                 &dialog.passwordEdit, &dialog.certificateEdit, &dialog.keyEdit, &dialog.keyPasswordEdit,
                 &dialog.caList, &dialog.caEdit, &dialog.domainEdit})
            if (field->IsVisible())
                rows.push_back(field);
        return rows;
    }

    CTempDir files;
    // Settings the dialog under test reads from and writes back to.
    EapSettings settings;
};

TEST_P(EnterpriseDlgTest, EachMethodShowsItsOwnRowsClosedUpFromTheTop)
{
    CModeEnterpriseDlg dialog(u"eduroam", &settings, false, false, nullptr);
    struct Case {
        int method; // item of the method list
        int check;  // item of the CA list: system, file, nothing
        std::vector<CWindow*> rows;
    };
    CModeEnterpriseDlg& d = dialog;
    // Method 1 alone shows the inner list. Methods 0 and 1 ask for a password; method 2 asks for a
    // certificate, key and key password. The CA file box shows only for check 1.
    const std::vector<Case> cases = {
        {0, 0, {&d.methodList, &d.identityEdit, &d.anonymousEdit, &d.passwordEdit, &d.caList, &d.domainEdit}},
        {1, 0,
         {&d.methodList, &d.innerList, &d.identityEdit, &d.anonymousEdit, &d.passwordEdit, &d.caList,
          &d.domainEdit}},
        {1, 1,
         {&d.methodList, &d.innerList, &d.identityEdit, &d.anonymousEdit, &d.passwordEdit, &d.caList, &d.caEdit,
          &d.domainEdit}},
        {2, 1,
         {&d.methodList, &d.identityEdit, &d.certificateEdit, &d.keyEdit, &d.keyPasswordEdit, &d.caList, &d.caEdit,
          &d.domainEdit}},
        {2, 2, {&d.methodList, &d.identityEdit, &d.certificateEdit, &d.keyEdit, &d.keyPasswordEdit, &d.caList,
                &d.domainEdit}},
        {0, 1, {&d.methodList, &d.identityEdit, &d.anonymousEdit, &d.passwordEdit, &d.caList, &d.caEdit,
                &d.domainEdit}},
    };
    // The first case's gaps are kept, and every later case is compared with them within 1 pixel. A
    // first gap of zero would count as unset, but the check that it exceeds half a step fails on
    // that.
    std::pair<int, int> gaps{0, 0};
    Run(dialog, [&] {
        for (const Case& c : cases) {
            driver->Choose(dialog.methodList, c.method);
            driver->Choose(dialog.caList, c.check);
            const std::string where = "method " + std::to_string(c.method) + " check " + std::to_string(c.check);
            const std::vector<CWindow*> rows = ShownRows(dialog);
            // A failed ASSERT here returns only from act, leaving the watchdog to end the dialog.
            ASSERT_EQ(rows, c.rows) << where;
            // One row after the other at the same step, none beneath the buttons.
            const int first = rows.front()->Rect().y;
            // The row step comes from the first two rows and must exceed the first row's own
            // height.
            const int step = rows[1]->Rect().y - first;
            EXPECT_GT(step, rows.front()->Rect().height) << where;
            for (std::size_t i = 1; i < rows.size(); ++i)
                EXPECT_NEAR(rows[i]->Rect().y - rows[i - 1]->Rect().y, step, 1) << where << " row " << i;
            // The buttons follow the last row, and the window ends below them:
            // the same room whatever the rows.
            const int buttonsGap = dialog.okButton.Rect().y - rows.back()->Rect().Bottom();
            const int bottomGap = dialog.ClientSize().height - dialog.okButton.Rect().Bottom();
            EXPECT_GT(buttonsGap, step / 2) << where;
            EXPECT_GT(bottomGap, 5) << where;
            if (gaps.first == 0)
                gaps = {buttonsGap, bottomGap};
            EXPECT_NEAR(buttonsGap, gaps.first, 1) << where;
            EXPECT_NEAR(bottomGap, gaps.second, 1) << where;
            EXPECT_EQ(dialog.cancelButton.Rect().y, dialog.okButton.Rect().y) << where;
            // Each label, button and browse button keeps to its row.
            EXPECT_NEAR(dialog.identityLabel.Rect().y - dialog.identityEdit.Rect().y, 3, 1) << where;
            // The show button appears exactly when the password box does, on the same row.
            EXPECT_EQ(dialog.showButton.IsVisible(), dialog.passwordEdit.IsVisible()) << where;
            EXPECT_EQ(dialog.showButton.Rect().y, dialog.passwordEdit.Rect().y) << where;
            EXPECT_EQ(dialog.caBrowse.IsVisible(), c.check == 1) << where;
            EXPECT_EQ(dialog.caBrowse.Rect().y, dialog.caEdit.Rect().y) << where;
            EXPECT_EQ(dialog.keyBrowse.Rect().y, dialog.keyEdit.Rect().y) << where;
            EXPECT_EQ(dialog.keyPasswordLabel.IsVisible(), c.method == 2) << where;
        }
        dialog.EndDialog(CDialog::ResultCancel);
    });
}

TEST_P(EnterpriseDlgTest, RefusedEntriesKeepTheDialogOpenWithTheFocusOnTheirBox)
{
    struct Case {
        const char* name;
        int method;
        int check;
        std::u16string identity, password, certificate, key, ca;
        bool saved;
        const char16_t* message; // null: accepted
        CEdit CModeEnterpriseDlg::*focus;
    };
    const std::u16string longest(85, u'\u5BC6'); // 255 bytes in UTF-8
    // The 85 three-byte characters plus 'ab' make 257 bytes and are refused; plus 'a' they make
    // 256 and are accepted. A certificate, key or CA file is refused when empty, missing or a
    // folder, and a TLS key may go without a password.
    const std::vector<Case> cases = {
        {"no identity", 0, 0, u"", u"secret", u"", u"", u"", false, u"Identity can not be empty",
         &CModeEnterpriseDlg::identityEdit},
        {"no identity, saved", 0, 0, u"", u"", u"", u"", u"", true, u"Identity can not be empty",
         &CModeEnterpriseDlg::identityEdit},
        {"no password", 0, 0, u"ana", u"", u"", u"", u"", false, u"Password can not be empty",
         &CModeEnterpriseDlg::passwordEdit},
        {"TTLS without password", 1, 0, u"ana", u"", u"", u"", u"", false, u"Password can not be empty",
         &CModeEnterpriseDlg::passwordEdit},
        {"257 bytes", 1, 0, u"ana", longest + u"ab", u"", u"", u"", false, u"Password can not exceed 256 bytes",
         &CModeEnterpriseDlg::passwordEdit},
        {"no certificate", 2, 0, u"ana", u"", u"", u"client.key", u"", false,
         u"Choose a certificate file that can be read", &CModeEnterpriseDlg::certificateEdit},
        {"certificate missing", 2, 0, u"ana", u"", u"gone.pem", u"client.key", u"", false,
         u"Choose a certificate file that can be read", &CModeEnterpriseDlg::certificateEdit},
        {"key a folder", 2, 0, u"ana", u"", u"client.pem", u"folder", u"", false,
         u"Choose a private key file that can be read", &CModeEnterpriseDlg::keyEdit},
        {"no key", 2, 0, u"ana", u"", u"client.pem", u"", u"", false, u"Choose a private key file that can be read",
         &CModeEnterpriseDlg::keyEdit},
        {"no CA file", 0, 1, u"ana", u"secret", u"", u"", u"", false, u"Choose a CA certificate file that can be read",
         &CModeEnterpriseDlg::caEdit},
        {"CA a folder", 2, 1, u"ana", u"", u"client.pem", u"client.key", u"folder", false,
         u"Choose a CA certificate file that can be read", &CModeEnterpriseDlg::caEdit},
        // Accepted.
        {"256 bytes, any characters", 1, 1, u"\u5F20\u4E09@example.org", longest + u"a", u"", u"", u"ca.pem", false,
         nullptr, nullptr},
        // Kept for the CA file it was saved with, which was none.
        {"saved, another CA file", 0, 1, u"ana", u"", u"", u"", u"ca.pem", true,
         u"The method or the server check changed: enter the password again", &CModeEnterpriseDlg::passwordEdit},
        {"TLS, key without password", 2, 1, u"ana", u"", u"client.pem", u"client.key", u"ca.pem", false, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        EapSettings entered;
        // The fourth argument marks the network as saved; each case starts from fresh settings.
        CModeEnterpriseDlg dialog(u"eduroam", &entered, false, c.saved, nullptr);
        const int result = Run(dialog, [&] {
            driver->Choose(dialog.methodList, c.method);
            driver->Choose(dialog.caList, c.check);
            driver->Type(dialog.identityEdit, c.identity);
            // Empty entries are left untyped, and file names are typed as full paths into the
            // temporary folder.
            if (!c.password.empty())
                driver->Type(dialog.passwordEdit, c.password);
            for (auto [edit, name] : {std::pair{&dialog.certificateEdit, c.certificate}, {&dialog.keyEdit, c.key},
                                      {&dialog.caEdit, c.ca}})
                if (!name.empty())
                    driver->Type(*edit, File(Utf16ToUtf8(name)));
            EXPECT_EQ(OkGivesMessage(dialog), c.message ? Text(c.message) : u"") << c.name;
            // A refusal leaves the dialog up with the focus on the box at fault; the test then
            // cancels it.
            if (c.message) {
                EXPECT_TRUE(dialog.IsVisible()) << c.name;
                EXPECT_TRUE((dialog.*c.focus).HasFocus()) << c.name;
                dialog.EndDialog(CDialog::ResultCancel);
            }
        });
        // Accepted entries end the dialog with OK by themselves; refused ones end with the test's
        // cancel.
        EXPECT_EQ(result, c.message ? CDialog::ResultCancel : CDialog::ResultOk) << c.name;
        if (!c.message) {
            EXPECT_EQ(entered.password, Utf16ToUtf8(c.password)) << c.name;
            EXPECT_EQ(entered.identity, Utf16ToUtf8(c.identity)) << c.name;
            EXPECT_EQ(entered.method, c.method) << c.name;
        } else {
            // A refused dialog leaves the settings untouched.
            EXPECT_EQ(entered, EapSettings()) << c.name;
        }
    }
}

TEST_P(EnterpriseDlgTest, ASavedNetworkOpensAsSavedWithItsSecretsAsAHint)
{
    settings.method = EapTtls;
    settings.inner = InnerPap;
    settings.identity = "\u5F20\u4E09@example.org";
    settings.anonymousIdentity = "anonymous@example.org";
    settings.serverCheck = CheckCaFile;
    settings.caCertificate = files.Path() + "/ca.pem";
    settings.domain = "radius.example.org";
    // before is compared after each run. Neither the saved run's OK nor the unsaved run's cancel
    // may change the settings.
    const EapSettings before = settings;
    for (bool saved : {true, false}) {
        // The dialog is opened over the same settings, once with the saved flag and once without.
        CModeEnterpriseDlg dialog(u"eduroam", &settings, false, saved, nullptr);
        const int result = Run(dialog, [&] {
            EXPECT_EQ(dialog.message.text, FormatText(Text(u"Sign in to %s"), u"eduroam"));
            EXPECT_EQ(dialog.message.normalColor, app->settings.textBlackColor);
            EXPECT_EQ(dialog.SelectedMethod(), EapTtls);
            EXPECT_EQ(dialog.innerList.Item(dialog.innerList.CurrentSelection()), u"PAP");
            EXPECT_EQ(dialog.caList.Item(dialog.caList.CurrentSelection()), Text(u"From a file"));
            EXPECT_EQ(dialog.identityEdit.Text(), u"\u5F20\u4E09@example.org");
            EXPECT_EQ(dialog.anonymousEdit.Text(), u"anonymous@example.org");
            EXPECT_EQ(dialog.caEdit.Text(), Utf8ToUtf16(before.caCertificate));
            EXPECT_TRUE(dialog.caEdit.IsVisible());
            EXPECT_EQ(dialog.domainEdit.Text(), u"radius.example.org");
            EXPECT_EQ(dialog.passwordEdit.Text(), u"");
            // The password box opens empty; only a saved network hints that a password is kept.
            EXPECT_EQ(dialog.passwordEdit.Hint(), saved ? Text(u"Saved") : u"");
            EXPECT_EQ(dialog.keyPasswordEdit.Hint(), saved ? Text(u"Saved") : u"");
            EXPECT_TRUE(dialog.identityEdit.HasFocus());
            if (saved) {
                // A saved network accepts OK with the password box left empty.
                EXPECT_EQ(OkGivesMessage(dialog), u"");
            } else {
                EXPECT_EQ(OkGivesMessage(dialog), Text(u"Password can not be empty"));
                dialog.EndDialog(CDialog::ResultCancel);
            }
        });
        EXPECT_EQ(result, saved ? CDialog::ResultOk : CDialog::ResultCancel);
        EXPECT_EQ(settings, before) << saved;
    }
}

TEST_P(EnterpriseDlgTest, AfterAFailureItAsksInRedWithTheEntriesOfTheLastTry)
{
    settings.identity = "ana";
    settings.password = "wrong horse";
    settings.serverCheck = CheckSystemCas;
    settings.domain = "example.org";
    // The third argument opens the dialog after a failed try: the message is red and the last
    // password is filled in.
    CModeEnterpriseDlg dialog(u"Office", &settings, true, false, nullptr);
    Run(dialog, [&] {
        EXPECT_EQ(dialog.message.text, FormatText(Text(u"Connect failed, please reconnect %s"), u"Office"));
        EXPECT_EQ(dialog.message.normalColor, app->settings.textRedColor);
        EXPECT_EQ(dialog.passwordEdit.Text(), u"wrong horse");
        // The show button reveals the password, and its accessible name turns to hiding it.
        driver->Click(dialog.showButton);
        EXPECT_TRUE(dialog.passwordShown);
        EXPECT_EQ(dialog.showButton.AccessibleName(), Text(u"Hide the password"));
        dialog.EndDialog(CDialog::ResultCancel);
    });
}

// A weak server check is asked about: going back keeps the dialog open and
// the settings as they were, agreeing connects with it.
TEST_P(EnterpriseDlgTest, AWeakServerCheckIsAskedAboutAndGoingBackKeepsTheDialog)
{
    struct Case {
        int check; // item of the CA list
        std::u16string domain;
        const char16_t* question; // with the domain for its %s
        // Returns the box that gets the focus when the question is declined.
        CWindow* (*back)(CModeEnterpriseDlg&);
    };
    const char16_t* everyOwner = u"The domain \"%s\" is matched by every server under it: any of them with a "
                                 u"certificate from a public authority is accepted, and could read your password. "
                                 u"Connect anyway?";
    auto domainBox = [](CModeEnterpriseDlg& d) -> CWindow* { return &d.domainEdit; };
    // Item 2 of the CA list checks nothing, and item 0 uses the system's authorities. Item 0 asks
    // when the domain is empty or has an entry of fewer than two labels, such as com, .org. or the
    // empty entry after a final semicolon.
    const std::vector<Case> cases = {
        {2, u"",
         u"Without a CA certificate there is no way to tell this network from an impostor, who could read your "
         u"password. Connect anyway?",
         [](CModeEnterpriseDlg& d) -> CWindow* { return &d.caList; }},
        {0, u"",
         u"Without a domain any server with a certificate from a public authority is accepted, and could read your "
         u"password. Connect anyway?",
         domainBox},
        // wpa_supplicant matches by whole labels from the end: one label is
        // a whole top-level domain, however it is written.
        {0, u"com", everyOwner, domainBox},
        {0, u".org.", everyOwner, domainBox},
        {0, u"example.org;com", everyOwner, domainBox},
        {0, u"example.org;", everyOwner, domainBox},
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.check) + " " + Utf16ToUtf8(c.domain);
        const std::u16string question = FormatText(Text(c.question), c.domain);
        EapSettings entered;
        CModeEnterpriseDlg dialog(u"eduroam", &entered, false, false, nullptr);
        const int result = Run(dialog, [&] {
            driver->Choose(dialog.caList, c.check);
            driver->Type(dialog.identityEdit, u"ana");
            driver->Type(dialog.passwordEdit, u"correct horse");
            driver->Type(dialog.domainEdit, c.domain);
            // Declining keeps the dialog up, with nothing written and the focus on the box to fix.
            // Agreeing to the same question then ends the dialog with OK.
            EXPECT_EQ(OkGivesQuestion(dialog, false), question) << where;
            EXPECT_TRUE(dialog.IsVisible());
            EXPECT_TRUE(c.back(dialog)->HasFocus()) << where;
            EXPECT_EQ(entered, EapSettings());
            EXPECT_EQ(OkGivesQuestion(dialog, true), question) << where;
        });
        EXPECT_EQ(result, CDialog::ResultOk) << where;
        // Check 2 is saved as CheckNothing and check 0 as CheckSystemCas.
        EXPECT_EQ(entered.serverCheck, c.check == 2 ? CheckNothing : CheckSystemCas);
        EXPECT_EQ(entered.password, "correct horse");
    }

    // System certificates with a domain: nothing to ask.
    EapSettings entered;
    CModeEnterpriseDlg dialog(u"eduroam", &entered, false, false, nullptr);
    const int result = Run(dialog, [&] {
        driver->Choose(dialog.caList, 0);
        driver->Type(dialog.identityEdit, u"ana");
        driver->Type(dialog.passwordEdit, u"correct horse");
        driver->Type(dialog.domainEdit, u"example.org");
        EXPECT_EQ(OkGivesQuestion(dialog, false), u"");
    });
    EXPECT_EQ(result, CDialog::ResultOk);
    EXPECT_EQ(entered.domain, "example.org");

    // Two labels or more in each: nothing to ask either.
    for (const std::u16string domain : {u"radius.example.org;example.com", u".example.org"}) {
        EapSettings named;
        CModeEnterpriseDlg again(u"eduroam", &named, false, false, nullptr);
        EXPECT_EQ(Run(again, [&] {
                      driver->Choose(again.caList, 0);
                      driver->Type(again.identityEdit, u"ana");
                      driver->Type(again.passwordEdit, u"correct horse");
                      driver->Type(again.domainEdit, domain);
                      EXPECT_EQ(OkGivesQuestion(again, false), u"") << Utf16ToUtf8(domain);
                  }),
                  CDialog::ResultOk);
    }
}

// A kept password goes only the way it went before: another method, a weaker
// inner one or another server check asks for it again.
TEST_P(EnterpriseDlgTest, ChangingHowASavedPasswordWouldBeSentAsksForItAgain)
{
    struct Case {
        const char* name;
        int method, inner; // as saved
        std::function<void(CModeEnterpriseDlg&)> change;
        bool kept;
        bool keyKept; // the key password's hint, once changed
    };
    // Each network is saved as PEAP or TTLS over MSCHAPv2, with system authorities and the domain
    // example.org. Only the identity change keeps the password, and only the method change clears
    // the key password's hint.
    const std::vector<Case> cases = {
        {"nothing changed", EapPeap, InnerMschapv2, [](CModeEnterpriseDlg&) {}, true, true},
        {"identity changed", EapPeap, InnerMschapv2, [&](CModeEnterpriseDlg& d) { driver->Type(d.identityEdit, u"2"); },
         true, true},
        {"PEAP to TTLS/PAP", EapPeap, InnerMschapv2,
         [&](CModeEnterpriseDlg& d) {
             driver->Choose(d.methodList, 1);
             driver->Choose(d.innerList, 1);
         },
         false, false},
        {"TTLS from MSCHAPv2 to PAP", EapTtls, InnerMschapv2,
         [&](CModeEnterpriseDlg& d) { driver->Choose(d.innerList, 1); }, false, true},
        {"not checked", EapPeap, InnerMschapv2, [&](CModeEnterpriseDlg& d) { driver->Choose(d.caList, 2); }, false,
         true},
        {"another CA", EapPeap, InnerMschapv2,
         [&](CModeEnterpriseDlg& d) {
             driver->Choose(d.caList, 1);
             driver->Type(d.caEdit, File("ca.pem"));
         },
         false, true},
        {"another domain", EapPeap, InnerMschapv2,
         [&](CModeEnterpriseDlg& d) { driver->Type(d.domainEdit, u".evil"); }, false, true},
    };
    for (const Case& c : cases) {
        // A saved network starts with no password in its settings, so a kept password leaves the
        // password empty.
        EapSettings entered{.method = c.method, .inner = c.inner, .identity = "ana", .serverCheck = CheckSystemCas,
                            .domain = "example.org"};
        CModeEnterpriseDlg dialog(u"eduroam", &entered, false, true, nullptr);
        const int result = Run(dialog, [&] {
            EXPECT_EQ(dialog.passwordEdit.Hint(), Text(u"Saved")) << c.name;
            c.change(dialog);
            EXPECT_EQ(dialog.keyPasswordEdit.Hint(), c.keyKept ? Text(u"Saved") : u"") << c.name;
            if (c.kept) {
                EXPECT_EQ(OkGivesMessage(dialog), u"") << c.name;
                return;
            }
            EXPECT_EQ(OkGivesMessage(dialog), Text(u"The method or the server check changed: enter the password again"))
                << c.name;
            // After the refusal the saved hint is gone and the focus is in the password box.
            EXPECT_EQ(dialog.passwordEdit.Hint(), u"") << c.name;
            EXPECT_TRUE(dialog.passwordEdit.HasFocus()) << c.name;
            driver->Type(dialog.passwordEdit, u"typed again");
            // Some changes, such as checking nothing, also raise the risk question. Agreeing to
            // whatever comes lets every case end with OK.
            OkGivesQuestion(dialog, true);
        });
        EXPECT_EQ(result, CDialog::ResultOk) << c.name;
        EXPECT_EQ(entered.password, c.kept ? "" : "typed again") << c.name;
    }
}

TEST_P(EnterpriseDlgTest, EnterIsOkAndEveryWayOutLeavesTheSettingsAsTheyWere)
{
    settings.identity = "ana";
    settings.serverCheck = CheckSystemCas;
    settings.domain = "example.org";
    const EapSettings before = settings;
    // Every way out except Enter must cancel and leave the settings as they were.
    enum Way { CancelButton, CloseButton, Escape, FromOutside, FromOutsideDuringQuestion, Enter };
    for (Way way : {CancelButton, CloseButton, Escape, FromOutside, FromOutsideDuringQuestion, Enter}) {
        CModeEnterpriseDlg dialog(u"eduroam", &settings, false, false, nullptr);
        const int result = Run(dialog, [&] {
            driver->Choose(dialog.methodList, 1);
            // Typing appends, so the identity becomes ana-changed.
            driver->Type(dialog.identityEdit, u"-changed");
            driver->Type(dialog.passwordEdit, u"typed");
            switch (way) {
            case CancelButton:
                driver->Click(dialog.cancelButton);
                break;
            case CloseButton:
                driver->Click(dialog.closeButton);
                break;
            case Escape:
                driver->PressKey(dialog.passwordEdit, KeyEscape);
                break;
            case FromOutside:
                CloseActivePopup();
                // The close from outside takes effect once the driver runs.
                driver->RunFor(10ms);
                break;
            case FromOutsideDuringQuestion:
                // Checking nothing makes OK raise the risk question. Closing from outside while
                // the question is up takes down both the question and the dialog, so none is left
                // when the click returns.
                driver->Choose(dialog.caList, 2);
                driver->After(50ms, [&] {
                    EXPECT_NE(driver->FindWindow(CModeRiskDlg::templateId), nullptr);
                    CloseActivePopup();
                });
                driver->Click(dialog.okButton);
                EXPECT_EQ(driver->FindWindow(CModeRiskDlg::templateId), nullptr);
                break;
            case Enter:
                // Enter in the password box acts as OK and saves the typed entries.
                driver->PressKey(dialog.passwordEdit, KeyReturn);
                break;
            }
        });
        EXPECT_EQ(result, way == Enter ? CDialog::ResultOk : CDialog::ResultCancel) << way;
        if (way == Enter) {
            EXPECT_EQ(settings.identity, "ana-changed");
            // Method item 1 is saved as EapTtls.
            EXPECT_EQ(settings.method, EapTtls);
            EXPECT_EQ(settings.password, "typed");
        } else {
            EXPECT_EQ(settings, before) << way;
        }
        // No popup is left open, whichever way the dialog ended.
        EXPECT_EQ(ActivePopup(), nullptr);
    }
}

// Each browse button fills its own box with the file chosen; a cancelled
// chooser leaves it, and closing the dialog from outside takes the chooser
// with it.
TEST_P(EnterpriseDlgTest, TheBrowseButtonsFillTheirBoxesFromTheFileChooser)
{
    // TLS with a CA file shows all three browse buttons.
    settings.method = EapTls;
    settings.serverCheck = CheckCaFile;
    CModeEnterpriseDlg dialog(u"eduroam", &settings, false, false, nullptr);
    const int result = Run(dialog, [&] {
        struct Case {
            CTButtonPng& browse;
            CEdit& edit;
            std::string chosen; // empty: cancelled
            std::u16string shown;
        };
        // The last case answers with an empty path, which cancels the chooser and leaves ca.pem in
        // the box.
        for (const Case& c : std::vector<Case>{
                 {dialog.certificateBrowse, dialog.certificateEdit, files.Path() + "/client.pem", File("client.pem")},
                 {dialog.keyBrowse, dialog.keyEdit, files.Path() + "/client.key", File("client.key")},
                 {dialog.caBrowse, dialog.caEdit, files.Path() + "/ca.pem", File("ca.pem")},
                 {dialog.caBrowse, dialog.caEdit, "", File("ca.pem")},
             }) {
            bool answered = false;
            // The chooser is answered from a scheduled call because it runs inside the click.
            // AnswerFileChooser reports whether there was a chooser open to answer.
            driver->After(50ms, [&] { answered = driver->AnswerFileChooser(c.chosen); });
            driver->Click(c.browse);
            EXPECT_TRUE(answered) << c.chosen;
            EXPECT_EQ(c.edit.Text(), c.shown) << c.chosen;
        }
        // Closing the popup from outside while the key chooser is open closes the chooser too, so
        // afterwards there is none to answer.
        driver->After(50ms, [&] { CloseActivePopup(); });
        driver->Click(dialog.keyBrowse);
        EXPECT_FALSE(driver->AnswerFileChooser(""));
    });
    EXPECT_EQ(result, CDialog::ResultCancel);
    EXPECT_EQ(settings, EapSettings{.method = EapTls});
}

// The chooser is the dialog's own: it holds that dialog only, while the
// program's other windows (the tray icon here) and its timers go on.
TEST_P(EnterpriseDlgTest, TheFileChooserHoldsItsDialogAndNothingElse)
{
    settings.method = EapTls;
    int presses = 0;
    CTrayIcon tray([&](int) { ++presses; });
    tray.Update(CTrayIcon::TrayAdd, app->skin.trayStaDisconnect, u"Kavlo Network Adapter");
    CModeEnterpriseDlg dialog(u"eduroam", &settings, false, false, nullptr);
    const int result = Run(dialog, [&] {
        bool answered = false;
        driver->After(50ms, [&] {
            // While the chooser is open, OK leaves the dialog in place, yet the tray icon still
            // takes presses and two seconds of timers run. Only then is the chooser answered and
            // the click returns.
            EXPECT_EQ(driver->FileChooserOwner(), &dialog);
            driver->Click(dialog.okButton);
            EXPECT_NE(driver->FindWindow(CModeEnterpriseDlg::templateId), nullptr) << "held by the chooser";
            tray.Press(false);
            EXPECT_EQ(presses, 1) << "the tray icon is held too";
            driver->RunFor(2s);
            answered = driver->AnswerFileChooser(files.Path() + "/client.pem");
        });
        driver->Click(dialog.certificateBrowse);
        EXPECT_TRUE(answered);
        EXPECT_EQ(dialog.certificateEdit.Text(), File("client.pem"));
        dialog.EndDialog(CDialog::ResultCancel);
    });
    EXPECT_EQ(result, CDialog::ResultCancel);
}

// The same dialog again, and after another window: translated, laid out and
// filled afresh each time.
TEST_P(EnterpriseDlgTest, OpenedAgainAndAfterAnotherWindowItIsTheSame)
{
    // Another dialog is run and closed first, so any state it left behind would show here.
    CModeConnectAckDlg other(u"Cafe", false, nullptr);
    driver->After(50ms, [&] { other.EndDialog(CDialog::ResultCancel); });
    RunModalPopup(other);

    // An open exit dialog serves as the owner to centre over.
    CExitDlg owner(nullptr);
    ASSERT_TRUE(owner.Create());
    owner.Show(true);
    settings.method = EapTls;
    settings.serverCheck = CheckNothing;
    CModeEnterpriseDlg dialog(u"eduroam", &settings, false, true, &owner);
    std::vector<int> tops;
    // The same dialog object is run twice. The first run switches the method and shows the
    // password, yet the second opens again on TLS, with the password hidden and the rows at the
    // same heights.
    for (int run = 0; run < 2; ++run) {
        Run(dialog, [&] {
            // Centred over the window it was opened from, at its own height.
            const CRect over = owner.ScreenRect(), shown = dialog.ScreenRect();
            EXPECT_NEAR(shown.y + shown.height / 2, over.y + over.height / 2, 1) << run;
            EXPECT_NEAR(shown.x + shown.width / 2, over.x + over.width / 2, 1) << run;
            EXPECT_EQ(dialog.title.Text(), Text(u"Kavlo Network Adapter")) << run;
            EXPECT_EQ(dialog.methodLabel.Text(), Text(u"Method :")) << run;
            EXPECT_EQ(dialog.caList.ItemCount(), 3) << run;
            EXPECT_EQ(dialog.caList.Item(dialog.caList.CurrentSelection()), Text(u"Do not check")) << run;
            EXPECT_EQ(dialog.methodList.ItemCount(), 3) << run;
            EXPECT_TRUE(dialog.certificateEdit.IsVisible()) << run;
            EXPECT_FALSE(dialog.passwordEdit.IsVisible()) << run;
            EXPECT_EQ(dialog.keyPasswordEdit.Hint(), Text(u"Saved")) << run;
            std::vector<int> now;
            for (CWindow* row : ShownRows(dialog))
                now.push_back(row->Rect().y);
            if (run == 0)
                tops = now;
            EXPECT_EQ(now, tops) << run;
            // In Chinese, the message, the CA label, the first CA item and the key password hint
            // must each hold CJK characters.
            if (GetParam() == CLanguageCatalog::chineseLcid) {
                for (const std::u16string& shown : {dialog.message.text, dialog.caLabel.Text(),
                                                    dialog.caList.Item(0), dialog.keyPasswordEdit.Hint()})
                    EXPECT_GT(CountCjk(shown), 0) << Utf16ToUtf8(shown);
            }
            EXPECT_FALSE(dialog.passwordShown) << run;
            // Changed the first time, as it opened the second.
            driver->Choose(dialog.methodList, 0);
            driver->Click(dialog.showButton);
            EXPECT_TRUE(dialog.passwordShown) << run;
            dialog.EndDialog(CDialog::ResultCancel);
        });
    }
}

// 1033 runs the suite in English and 2052 in Chinese.
INSTANTIATE_TEST_SUITE_P(BothLanguages, EnterpriseDlgTest, ::testing::Values(1033u, 2052u));

} // namespace
