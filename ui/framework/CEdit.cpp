/*
 * Backs CEdit with a QLineEdit made by CEditKind, which applies the template's password and digits
 * styles. The setters act on that widget and do nothing while no window exists. All edits share
 * one proxy style whose only change is the password character.
 */
#include "ui/framework/CEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpressionValidator>

#include "ui/framework/WindowHost.h"

namespace {

// Hidden text shows '*', as the dialogs were laid out for; the style's own
// bullet comes from a fallback font in many desktops and stands taller than
// the text around it.
class CAsteriskStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* AsteriskStyle()
{
    // Created once and parented to the application, which deletes it at exit; the QPointer then
    // reads null, so a later call makes a new one.
    static QPointer<QStyle> style;
    if (!style) {
        style = new CAsteriskStyle;
        style->setParent(qApp);
    }
    return style;
}

QLineEdit* LineEdit(const CWindowHost& host)
{
    return static_cast<QLineEdit*>(host.widget.data());
}

class CEditKind final : public CWindowKind {
public:
    QWidget* Make(CWindow&, CWindowHost& host, QWidget* parent,
                  const std::vector<std::string>& styles) const override
    {
        auto* edit = MakeHost<QLineEdit>(host, parent);
        edit->setStyle(AsteriskStyle());
        if (HasStyle(styles, "password"))
            edit->setEchoMode(QLineEdit::Password);
        if (HasStyle(styles, "digits"))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        edit->setFocusPolicy(Qt::StrongFocus);
        return edit;
    }

    std::u16string Text(const CWindowHost& host) const override { return FromQString(LineEdit(host)->text()); }
    void SetText(CWindowHost& host, std::u16string_view text) const override
    {
        LineEdit(host)->setText(ToQString(text));
    }

    bool TakesLabel() const override { return true; }
};

} // namespace

const CWindowKind& CEdit::Kind()
{
    static const CEditKind kind;
    return kind;
}

void CEdit::SetPasswordMode(bool hidden)
{
    if (Exists())
        LineEdit(*Host())->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
}

void CEdit::SetLimitText(int characters)
{
    if (Exists())
        LineEdit(*Host())->setMaxLength(characters);
}

void CEdit::SetHint(std::u16string_view hint)
{
    if (Exists())
        LineEdit(*Host())->setPlaceholderText(ToQString(hint));
}

std::u16string CEdit::Hint() const
{
    return Exists() ? FromQString(LineEdit(*Host())->placeholderText()) : std::u16string();
}
