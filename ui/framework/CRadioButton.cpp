/*
 * Gives CRadioButton a window kind that makes a toolkit radio button as the window's host widget,
 * and maps checking onto that button. Before the window exists, setting does nothing and reading
 * reports unchecked.
 */
#include "ui/framework/CRadioButton.h"

#include <QRadioButton>

#include "ui/framework/ButtonKind.h"

namespace {

class CRadioButtonKind final : public CButtonKind {
public:
    QWidget* Make(CWindow& window, CWindowHost& host, QWidget* parent,
                  const std::vector<std::string>&) const override
    {
        return Ready(window, MakeHost<QRadioButton>(host, parent));
    }
};

} // namespace

const CWindowKind& CRadioButton::Kind()
{
    static const CRadioButtonKind kind;
    return kind;
}

void CRadioButton::SetCheck(bool checked)
{
    if (Exists())
        CButtonKind::Button(*Host())->setChecked(checked);
}

bool CRadioButton::IsChecked() const
{
    return Exists() && CButtonKind::Button(*Host())->isChecked();
}
