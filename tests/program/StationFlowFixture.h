#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/CodePage.h"
#include "tests/program/ProgramFixture.h"
#include "ui/framework/CMessageBox.h"
#include "ui/shared/CChangeWaitDlg.h"
#include "ui/shared/ModalPopup.h"
#include "ui/station/CModeAddDlg.h"
#include "ui/station/CModeConnectAckDlg.h"
#include "ui/station/CModeConnectDlg.h"
#include "ui/station/CModeDisconnectDlg.h"
#include "ui/station/CModeEnterpriseDlg.h"
#include "ui/station/CModePasswordDlg.h"

// The Station tab driven with the mouse and the keyboard, the whole program
// in virtual time: finding a network's row, clicking it, typing a key, and
// the windows of the flows.

inline constexpr int nameColumn = 2;
inline constexpr int infoColumn = 5;

// Every kind of network a person joins by a click, each with its key as typed.
struct StationKind {
    const char* ssid;
    const char16_t* key; // none: an open network, asked first
    int keyIndex;        // WEP's "Key index" entry
    bool sharedKey;      // WEP's "Share" authentication
};

class StationFlowFixture : public ProgramFixture {
protected:
    explicit StationFlowFixture(uint32_t locale = 1033, const std::string& networkManagerWorld = "")
        : ProgramFixture(locale, networkManagerWorld)
    {
    }
    StationFlowFixture(uint32_t locale, const OnRealNetworkManager& real) : ProgramFixture(locale, real) {}

    CModeDlg& Panel() { return window->stationPanel; }
    CAdapterWirelessZadidar& Adapter() { return program->app.adapter; }

    // The data row showing `ssid` (UTF-8), or -1.
    int RowOf(CGridCtrl& grid, const std::string& ssid)
    {
        for (int row = 1; row < grid.RowCount(); ++row)
            if (const CGridCtrl::Cell* cell = grid.GetCell(row, nameColumn); cell && cell->text == Utf8ToUtf16(ssid))
                return row;
        return -1;
    }
    // Whether a person sees `ssid` in the list and can click it: listed, the
    // list on screen and not rescanning, no flow's window in the way.
    bool ClickableInList(const std::string& ssid)
    {
        return Panel().networkGrid.IsVisible() && !Panel().scanning && RowOf(Panel().networkGrid, ssid) > 0 &&
               !AnyFlowWindowOpen();
    }
    // Whether the windows show the link to `ssid` as a person sees it: the
    // connected row names it and no flow's window is left open.
    bool ShowsLinkTo(const std::string& ssid)
    {
        const CGridCtrl::Cell* name = Panel().connectedGrid.GetCell(1, nameColumn);
        return Link() == LinkConnected && Panel().connectedGrid.IsVisible() && name &&
               name->text == Utf8ToUtf16(ssid) && !AnyFlowWindowOpen();
    }
    // Presses and releases the mouse on a cell as a person would, moving the
    // scroll bar from the top down first while the row is out of sight; the
    // flow the click starts runs inside, so later actions are scheduled first.
    void ClickCell(CGridCtrl& grid, int row, int column)
    {
        int x = 0;
        for (int c = 0; c < column; ++c)
            x += grid.ColumnWidth(c);
        x += grid.ColumnWidth(column) / 2;
        for (int position = -1; position < grid.RowCount(); ++position) {
            if (position >= 0)
                grid.OnVScroll(position);
            for (int y = 0; y + 5 < grid.ClientSize().height; ++y)
                if (grid.CellFromPoint({x, y}).row == row && grid.CellFromPoint({x, y + 5}).row == row) {
                    driver->Press(grid, {x, y + 5});
                    driver->Release(grid, {x, y + 5});
                    return;
                }
        }
        ADD_FAILURE() << "row " << row << " is not in sight";
    }
    void ClickNetwork(const std::string& ssid, int column = nameColumn)
    {
        const int row = RowOf(Panel().networkGrid, ssid);
        ASSERT_GT(row, 0) << ssid << " is not listed";
        ClickCell(Panel().networkGrid, row, column);
    }
    // Clicks `ssid` in the list and types `key` into the password dialog that opens.
    void JoinWithKey(const std::string& ssid, const std::u16string& key)
    {
        WhenOpen<CModePasswordDlg>(std::chrono::milliseconds(500), [this, key](CModePasswordDlg*) { EnterPassword(key); });
        ClickNetwork(ssid);
    }
    // Clicks the network and answers what the click asks: the key, with
    // WEP's index and authentication, or the question before an open network.
    void JoinByClick(const StationKind& kind)
    {
        if (kind.key) {
            WhenOpen<CModePasswordDlg>(std::chrono::milliseconds(500), [this, kind](CModePasswordDlg* dialog) {
                if (dialog->keyIndexList.IsVisible()) {
                    dialog->keyIndexList.SetCurrentSelection(kind.keyIndex);
                    dialog->authenticationList.SetCurrentSelection(kind.sharedKey ? 1 : 0);
                }
                EnterPassword(kind.key);
            });
        } else {
            WhenOpen<CModeConnectAckDlg>(std::chrono::milliseconds(500),
                                         [this](CModeConnectAckDlg* ask) { driver->Click(ask->okButton); });
        }
        ClickNetwork(kind.ssid);
    }
    // Manual add, as a person fills it in for a hidden WPA2-PSK network.
    void AddWpa2ByHand(const std::u16string& ssid, const std::u16string& key) { AddByHand(ssid, u"WPA2-PSK", key); }
    // Manual add of a hidden network of the security mode named `mode`, with
    // `key` where it takes one.
    void AddByHand(const std::u16string& ssid, const std::u16string& mode, const std::u16string& key)
    {
        WhenOpen<CModeAddDlg>(std::chrono::milliseconds(500), [this, ssid, mode, key](CModeAddDlg* dialog) {
            driver->Type(dialog->ssidEdit, ssid);
            int position = -1;
            for (int i = 0; i < dialog->securityList.ItemCount(); ++i)
                if (dialog->securityList.Item(i) == mode)
                    position = i;
            ASSERT_GE(position, 0) << "no mode " << Utf16ToUtf8(mode);
            driver->Choose(dialog->securityList, position);
            if (!key.empty())
                driver->Type(dialog->passwordEdit, key);
            driver->Click(dialog->okButton);
        });
        driver->Click(Panel().manualAddLink);
    }
    // Runs `action` on the dialog once it is open, looking every 500 ms
    // from `after` on, for at most a minute.
    template <typename Dialog>
    void WhenOpen(std::chrono::milliseconds after, std::function<void(Dialog*)> action, int looks = 120)
    {
        driver->After(after, [this, action, looks] {
            Dialog* dialog = Open<Dialog>();
            if (dialog && dialog->IsVisible())
                action(dialog);
            else if (looks > 0)
                WhenOpen<Dialog>(std::chrono::milliseconds(500), action, looks - 1);
            else
                ADD_FAILURE() << "no window " << Dialog::templateId;
        });
    }
    template <typename Dialog>
    Dialog* Open()
    {
        return dynamic_cast<Dialog*>(driver->FindWindow(Dialog::templateId));
    }
    // Types a key into the open password dialog and presses OK.
    void EnterPassword(const std::u16string& key)
    {
        auto* dialog = Open<CModePasswordDlg>();
        ASSERT_NE(dialog, nullptr);
        dialog->passwordEdit.SetText(u"");
        driver->Type(dialog->passwordEdit, key);
        driver->Click(dialog->okButton);
    }
    LinkState Link()
    {
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        return Adapter().QueryLink(ssid, bssid);
    }
    std::string LastProfileSsid()
    {
        VuvProfile profile = {};
        if (!Adapter().LoadProfile("Profile", profile))
            return "";
        return std::string(profile.ssid, strnlen(profile.ssid, sizeof profile.ssid));
    }
    static constexpr int flowWindows[] = {CModePasswordDlg::templateId,   CModeConnectAckDlg::templateId,
                                          CModeConnectDlg::templateId,    CModeAddDlg::templateId,
                                          CModeDisconnectDlg::templateId, CChangeWaitDlg::templateId,
                                          CModeEnterpriseDlg::templateId};
    // The open window of the station flows, if any.
    bool AnyFlowWindowOpen()
    {
        for (int id : flowWindows)
            if (CDialog* dialog = driver->FindWindow(id); dialog && dialog->IsVisible())
                return true;
        return false;
    }
    // What the windows and the adapter show, for a step that waited in vain.
    std::string Shown()
    {
        std::string shown;
        for (int id : flowWindows)
            if (CDialog* dialog = driver->FindWindow(id); dialog && dialog->IsVisible())
                shown += "window " + std::to_string(id) + ", ";
        if (CDialog* box = MessageBox())
            shown += "the message \"" + Utf16ToUtf8(box->Control(CMessageBox::messageId)->Text()) + "\", ";
        CGridCtrl& list = Panel().networkGrid;
        shown += std::string(list.IsVisible() ? "the list" : "the list hidden") + (Panel().scanning ? " scanning" : "") + " (";
        for (int row = 1; row < list.RowCount(); ++row)
            if (const CGridCtrl::Cell* cell = list.GetCell(row, nameColumn))
                shown += (row > 1 ? ", " : "") + Utf16ToUtf8(cell->text);
        return shown + "), link " + std::to_string(Link()) + ", failure " + std::to_string(Adapter().ConnectFailure());
    }
    // The message box on screen, or null.
    CDialog* MessageBox()
    {
        CDialog* box = driver->FindWindow(CMessageBox::templateId);
        return box && box->IsVisible() ? box : nullptr;
    }
    void End(std::chrono::milliseconds when)
    {
        At(when, [this] { window->EndDialog(CDialog::ResultCancel); });
    }
};

