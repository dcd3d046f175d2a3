#pragma once

#include <map>
#include <string>

#include "ui/framework/CDialogTemplate.h"
#include "ui/framework/CWindow.h"

// A window made from a dialog template: top-level ("popup") or a panel inside
// its parent ("child"). Controls are created from the template; a dialog
// binds its member controls to their ids before it is created, each made as
// the kind its class is, and every other control gets a window of the kind
// its template's class names.
//
// DoModal runs a nested loop until EndDialog and returns its result; the
// dialog's windows are destroyed when it ends. A modal dialog that ends ends
// every modal loop running inside its own (a message box its handler opened,
// a popup opened over it): those return cancel, so that nothing outlives the
// window it was opened from. Results: 1 OK, 2 cancel.
class CDialog : public CWindow {
public:
    static constexpr int ResultOk = 1;
    static constexpr int ResultCancel = 2;

    CDialog(int templateId, CWindow* parent);
    ~CDialog() override;

    int TemplateId() const { return templateId; }
    const CDialogTemplate& Template() const { return dialogTemplate; }

    // Creates the window (hidden) and its controls, then OnInitDialog.
    bool Create();
    int DoModal();
    // DoModal shows the window unless this is cleared first: a modal wait that
    // runs unseen until something shows it.
    bool visibleWhenModal = true;
    void EndDialog(int result);
    // Asks the dialog to close from elsewhere in the program (posted, so it
    // is safe from inside any handler): a modal dialog ends with cancel.
    void PostClose();

    // The desktop's chooser of a file to open, modal over this dialog and run
    // inside its loop, starting at `startPath`: the path chosen (UTF-8), or
    // empty when none was, or when this dialog or one it runs inside ended
    // meanwhile.
    std::string ChooseOpenFile(const std::u16string& caption, const std::string& startPath);

    // Centres the window over `other` (or the work area without one).
    void CentreOver(CWindow* other);

    // Framework dialog initialisation is done; the concrete window's own.
    virtual bool OnInitDialog() { return true; }
    void OnClose() override;
    void OnCommand(int commandId) override;

    static const CWindowKind& Kind();

protected:
    // Before Create: the control with this id is `control` itself.
    void Bind(int controlId, CWindow& control);

private:
    // Whether a loop among the first `level` modal loops (those this one runs
    // inside) has ended or lost its dialog.
    static bool EnclosingLoopEnded(std::size_t level);

    int templateId;
    CWindow* owner;
    CDialogTemplate dialogTemplate;
    std::map<int, CWindow*> bound;
    bool modal = false;
    bool ended = false;
    int result = 0;
};
