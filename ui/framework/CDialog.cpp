/*
 * Builds dialogs from their templates and runs them. Create loads the template, makes the hidden
 * dialog window, then one window per control (a bound member or one made by MakeControl), and
 * calls OnInitDialog. DoModal pushes an entry on the file-wide modalLoops stack and runs CUi's
 * loop until the dialog ends, is destroyed, or any dialog it runs inside ends. That stack is what
 * lets an ended outer dialog cancel the loops nested inside it. ChooseOpenFile waits for its file
 * chooser under the same stopping rules.
 */
#include "ui/framework/CDialog.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <memory>
#include <vector>

#include "ui/framework/CComboBox.h"
#include "ui/framework/CEdit.h"
#include "ui/framework/CRadioButton.h"
#include "ui/framework/CStatic.h"
#include "ui/framework/CUi.h"
#include "ui/framework/WindowHost.h"

namespace {

// A dialog's own window: a top-level one unless its style is "child".
class CDialogKind final : public CWindowKind {
public:
    QWidget* Make(CWindow&, CWindowHost& host, QWidget* parent,
                  const std::vector<std::string>& styles) const override
    {
        QWidget* widget = MakeHost<QWidget>(host, parent);
        if (TopLevel(styles)) {
            // With a caption style the window gets a dialog frame; without one it is frameless.
            widget->setWindowFlags(HasStyle(styles, "caption") ? Qt::Dialog : Qt::Window | Qt::FramelessWindowHint);
            widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
        widget->setFocusPolicy(Qt::NoFocus);
        return widget;
    }

    bool TopLevel(const std::vector<std::string>& styles) const override { return !HasStyle(styles, "child"); }

    std::u16string Text(const CWindowHost& host) const override { return FromQString(host.widget->windowTitle()); }
    void SetText(CWindowHost& host, std::u16string_view text) const override
    {
        host.widget->setWindowTitle(ToQString(text));
    }

    QAccessible::Role Role(const CWindow&, const QWidget& widget) const override
    {
        // A top-level dialog reports itself to accessibility tools as a dialog, a child panel as a
        // pane.
        return widget.isWindow() ? QAccessible::Dialog : QAccessible::Pane;
    }
};

// A control the dialog does not bind: a window of the kind its template's
// class names.
std::unique_ptr<CWindow> MakeControl(const CDialogTemplate::Control& control)
{
    if (control.className == "Static")
        return std::make_unique<CStatic>();
    // Radio is tested before plain Button because both share the class name; swapping the tests
    // would turn radio buttons into push buttons.
    if (control.className == "Button" && control.Has("radio"))
        return std::make_unique<CRadioButton>();
    if (control.className == "Button")
        return std::make_unique<CButton>();
    if (control.className == "Edit")
        return std::make_unique<CEdit>();
    if (control.className == "ComboBox")
        return std::make_unique<CComboBox>();
    // A class not listed gets a plain CWindow.
    return std::make_unique<CWindow>();
}

// The modal loops that run, outermost first: each runs inside the one before.
struct ModalLoop {
    CDialog* dialog;
    // Tested with expired() as the sign that this loop's dialog is gone, before dialog is touched.
    std::weak_ptr<int> alive;
};
// Indexed by nesting level; each DoModal resizes it back to its own level on return.
std::vector<ModalLoop> modalLoops;

} // namespace

CDialog::CDialog(int templateId, CWindow* parent) : CWindow(Kind()), templateId(templateId), owner(parent)
{
    CUi::Instance().Register(this);
}

CDialog::~CDialog()
{
    DestroyWindow();
    // Unregisters only if a CUi is current.
    if (CUi* ui = CUi::Current())
        ui->Unregister(this);
}

void CDialog::Bind(int controlId, CWindow& control)
{
    // A later Bind for the same id replaces the earlier one; binding after Create does not affect
    // windows already made.
    bound[controlId] = &control;
}

bool CDialog::Create()
{
    // Load resets the template first, so one that fails to load gives a zero-sized window with no
    // controls.
    dialogTemplate.Load(CUi::Instance().TemplateFolder(), templateId);
    CRect rect{0, 0, DluToPixelsX(dialogTemplate.size.width), DluToPixelsY(dialogTemplate.size.height)};
    std::vector<std::string> styles = dialogTemplate.styles;
    // Kept hidden so the controls and OnInitDialog are set up before anything shows.
    styles.push_back("hidden");
    CreateWindow(owner, templateId, "Dialog", rect, dialogTemplate.caption, styles);
    for (const CDialogTemplate::Control& control : dialogTemplate.controls) {
        CWindow* window = nullptr;
        auto it = bound.find(control.id);
        if (it != bound.end()) {
            window = it->second;
        } else {
            owned.push_back(MakeControl(control));
            window = owned.back().get();
        }
        // Each control is a child of this dialog, its rect converted from dialog units to pixels.
        window->CreateWindow(this, control.id, control.className, DluToPixels(control.rect), control.text,
                             control.styles);
    }
    ended = false;
    // Child panels stay where their parent puts them; only top-level dialogs are centred.
    if (!dialogTemplate.Has("child"))
        CentreOver(owner);
    return OnInitDialog();
}

int CDialog::DoModal()
{
    // No new modal loop starts while the program is ending; the caller sees cancel.
    if (CUi::Instance().Ending())
        return ResultCancel;
    // Create returns OnInitDialog's answer, so a failed initialisation gives -1.
    if (!Create())
        return -1;
    modal = true;
    ended = false;
    result = 0;
    if (Exists()) {
        // As a modal dialog disables its owner and nothing else: the window
        // without an owner (the main window) keeps the tray icon and the
        // other top-level windows working while its loop runs.
        host->widget->setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
        if (visibleWhenModal) {
            Show(true);
            host->widget->activateWindow();
        }
    }
    std::weak_ptr<int> alive = Token();
    // This loop's index in modalLoops; the entries below it are the loops it runs inside. E.g. a
    // message box opened from a modal dialog's handler gets level 1 and stops once entry 0's
    // dialog has ended.
    const std::size_t level = modalLoops.size();
    modalLoops.push_back({this, alive});
    bool enclosingEnded = false;
    CUi::Instance().RunUntil([&] {
        enclosingEnded = EnclosingLoopEnded(level);
        return alive.expired() || ended || !Exists() || enclosingEnded;
    });
    modalLoops.resize(level);
    // The dialog object is gone, so no member may be touched; report cancel straight away.
    if (alive.expired())
        return ResultCancel;
    modal = false;
    // An ending the dialog did not ask for, from an enclosing dialog or from shutdown, counts as
    // cancel; when EndDialog also ran, its result wins.
    if (!ended && (enclosingEnded || CUi::Instance().Ending()))
        result = ResultCancel;
    DestroyWindow();
    return result;
}

bool CDialog::EnclosingLoopEnded(std::size_t level)
{
    for (std::size_t i = 0; i < level && i < modalLoops.size(); ++i)
        if (modalLoops[i].alive.expired() || modalLoops[i].dialog->ended)
            return true;
    return false;
}

void CDialog::EndDialog(int dialogResult)
{
    result = dialogResult;
    ended = true;
    // A modeless dialog has no loop watching ended, so it is hidden here; a modal one is hidden
    // when DoModal destroys its window.
    if (!modal)
        Show(false);
}

void CDialog::PostClose()
{
    std::weak_ptr<int> alive = Token();
    // Capturing the weak token lets the posted task skip OnClose if the dialog is destroyed before
    // the task runs.
    CUi::Instance().Post([alive, this] {
        if (!alive.expired())
            OnClose();
    });
}

void CDialog::OnClose()
{
    if (modal)
        EndDialog(ResultCancel);
    else
        Show(false);
}

void CDialog::OnCommand(int commandId)
{
    // A template's OK and Cancel buttons end the dialog, as their ids say.
    if (commandId == ResultOk || commandId == ResultCancel)
        EndDialog(commandId);
}

std::string CDialog::ChooseOpenFile(const std::u16string& caption, const std::string& startPath)
{
    if (!Exists())
        return {};
    // Opened rather than run with its own exec: the program's loop keeps
    // serving timers and posted work, and the chooser goes with its dialog.
    // It holds that dialog (and what the dialog holds), not the program's
    // other windows.
    QPointer<QFileDialog> chooser =
        new QFileDialog(host->widget, ToQString(caption), QString::fromStdString(startPath));
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setFileMode(QFileDialog::ExistingFile);
    bool finished = false;
    // The lambda holds a reference to a local; the connection goes away when the chooser is
    // deleted below, before that local does.
    QObject::connect(chooser, &QDialog::finished, [&finished] { finished = true; });
    chooser->open();
    std::weak_ptr<int> alive = Token();
    // Also stops if any running modal loop has ended; passing the whole stack's size includes this
    // dialog's own loop.
    CUi::Instance().RunUntil([&] { return finished || !chooser || alive.expired() || ended ||
                                          EnclosingLoopEnded(modalLoops.size()); });
    std::string chosen;
    // chooser is null if something deleted it meanwhile, and then nothing counts as chosen.
    if (chooser && chooser->result() == QDialog::Accepted && !chooser->selectedFiles().isEmpty())
        chosen = chooser->selectedFiles().front().toStdString();
    delete chooser;
    return chosen;
}

const CWindowKind& CDialog::Kind()
{
    static const CDialogKind kind;
    return kind;
}

void CDialog::CentreOver(CWindow* other)
{
    if (!Exists())
        return;
    QRect area;
    // The other window's rect is used only when it exists and is visible. Otherwise the primary
    // screen's work area is used, or an empty rect at 0,0 when there is no screen.
    if (other && other->Exists() && other->IsVisible())
        area = QRect(other->ScreenRect().x, other->ScreenRect().y, other->ScreenRect().width,
                     other->ScreenRect().height);
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    CSize size = ClientSize();
    // E.g. a 200×100 dialog over a 600×400 area at 100,50 moves to 300,200.
    Move({area.x() + (area.width() - size.width) / 2, area.y() + (area.height() - size.height) / 2, size.width,
          size.height});
}
