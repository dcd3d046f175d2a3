/*
 * Gives CButton its window kind, which makes a QPushButton that is never auto-default. IsPushed
 * reports whether the button is held down, and false when no window exists.
 */
#include "ui/framework/CButton.h"

#include <QPushButton>

#include "ui/framework/ButtonKind.h"

namespace {

class CPushButtonKind final : public CButtonKind {
public:
    QWidget* Make(CWindow& window, CWindowHost& host, QWidget* parent,
                  const std::vector<std::string>&) const override
    {
        auto* button = MakeHost<QPushButton>(host, parent);
        button->setAutoDefault(false);
        return Ready(window, button);
    }
};

} // namespace

const CWindowKind& CButton::Kind()
{
    static const CPushButtonKind kind;
    return kind;
}

bool CButton::IsPushed() const
{
    return Exists() && CButtonKind::Button(*Host())->isDown();
}
