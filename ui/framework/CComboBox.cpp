/*
 * Backs CComboBox with a QComboBox that CComboBoxKind builds and wires. The member functions reach
 * it through Box and return an empty value when no window exists. The selectionChanged flag links
 * the two. A change of current index sets it. A user activation reads and clears it to decide
 * whether to notify the parent. Each program-side change clears it.
 */
#include "ui/framework/CComboBox.h"

#include <QComboBox>
#include <algorithm>
#include <utility>

#include "ui/framework/WindowHost.h"

namespace {

// Null while the window does not exist; the cast takes the widget to be the QComboBox that
// CComboBoxKind made.
QComboBox* Box(const CWindow& window)
{
    return window.Exists() ? static_cast<QComboBox*>(window.Host()->widget.data()) : nullptr;
}

} // namespace

class CComboBoxKind final : public CWindowKind {
public:
    QWidget* Make(CWindow& window, CWindowHost& host, QWidget* parent,
                  const std::vector<std::string>&) const override
    {
        auto& box = static_cast<CComboBox&>(window);
        auto* combo = MakeHost<QComboBox>(host, parent);
        box.selectionChanged = false;
        // A selection the user changes is a command to the parent; one set by
        // the program is not, nor the same entry chosen again.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [&box](int) { box.selectionChanged = true; });
        QObject::connect(combo, &QComboBox::activated, combo, [&box](int) {
            // Activated fires even when the user picks the entry already shown. The flag is set
            // only by an index change since the last clear, so it filters that case out, and
            // clearing it makes one change notify once.
            if (std::exchange(box.selectionChanged, false))
                box.NotifyParent(box.Id());
        });
        combo->setFocusPolicy(Qt::StrongFocus);
        return combo;
    }

    // The field, one line high.
    void Place(QWidget& widget, const CRect& rect) const override
    {
        // Keeps x, y and width but caps the height at the widget's preferred height; e.g. a
        // 100-pixel template rect with a 24-pixel size hint gives a 24-pixel field.
        CRect shown = rect;
        shown.height = std::min(rect.height, widget.sizeHint().height());
        widget.setGeometry(ToQRect(shown));
    }

    std::u16string Text(const CWindowHost& host) const override
    {
        return FromQString(static_cast<QComboBox*>(host.widget.data())->currentText());
    }
    void SetText(CWindowHost& host, std::u16string_view text) const override
    {
        static_cast<QComboBox*>(host.widget.data())->setEditText(ToQString(text));
    }

    bool TakesLabel() const override { return true; }
};

const CWindowKind& CComboBox::Kind()
{
    static const CComboBoxKind kind;
    return kind;
}

int CComboBox::ItemCount() const
{
    QComboBox* combo = Box(*this);
    return combo ? combo->count() : 0;
}

std::u16string CComboBox::Item(int index) const
{
    QComboBox* combo = Box(*this);
    return combo ? FromQString(combo->itemText(index)) : std::u16string();
}

void CComboBox::InsertItem(int index, std::u16string_view text, intptr_t data)
{
    if (QComboBox* combo = Box(*this)) {
        combo->insertItem(index, ToQString(text), QVariant::fromValue<qlonglong>(data));
        // Inserting can move the current index, which sets the flag; clearing it keeps that
        // program-made change from being reported on the next activation.
        selectionChanged = false;
    }
}

void CComboBox::DeleteItem(int index)
{
    if (QComboBox* combo = Box(*this)) {
        combo->removeItem(index);
        selectionChanged = false;
    }
}

intptr_t CComboBox::ItemData(int index) const
{
    QComboBox* combo = Box(*this);
    return combo ? intptr_t(combo->itemData(index).toLongLong()) : 0;
}

int CComboBox::CurrentSelection() const
{
    QComboBox* combo = Box(*this);
    return combo ? combo->currentIndex() : -1;
}

void CComboBox::SetCurrentSelection(int index)
{
    if (QComboBox* combo = Box(*this)) {
        combo->setCurrentIndex(index);
        selectionChanged = false;
    }
}
