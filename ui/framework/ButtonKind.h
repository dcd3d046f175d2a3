#pragma once

// Framework-internal: what push and radio buttons share in the toolkit.

#include <QAbstractButton>

#include "ui/framework/WindowHost.h"

// The text on the button, and the click as a command to its parent.
class CButtonKind : public CWindowKind {
public:
    std::u16string Text(const CWindowHost& host) const override
    {
        return FromQString(Button(host)->text());
    }

    void SetText(CWindowHost& host, std::u16string_view text) const override
    {
        Button(host)->setText(ToQString(text));
    }

    static QAbstractButton* Button(const CWindowHost& host)
    {
        return static_cast<QAbstractButton*>(host.widget.data());
    }

protected:
    static QWidget* Ready(CWindow& window, QAbstractButton* button)
    {
        button->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(button, &QAbstractButton::clicked, button, [&window] { window.NotifyParent(window.Id()); });
        return button;
    }
};
