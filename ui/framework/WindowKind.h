#pragma once

// Framework-internal: one kind of window in the toolkit.

#include <QAccessible>
#include <string>
#include <string_view>
#include <vector>

#include "ui/framework/Geometry.h"

class CWindow;
struct CWindowHost;
class QWidget;

// What a kind of window (a static, a button, an edit...) is in the toolkit:
// the widget a window of the kind is made as, and what it answers that
// differs from kind to kind. One object per kind, in the kind's own file;
// the plain one is a window that draws itself.
class CWindowKind {
public:
    // The widget of `window`, linked to it through `host` (MakeHost), a
    // child of `parent` or, top-level, owned by it. Its focus policy is the
    // kind's.
    virtual QWidget* Make(CWindow& window, CWindowHost& host, QWidget* parent,
                          const std::vector<std::string>& styles) const;
    // A window made with these styles stands on its own: owned by its
    // parent's window, not a child of it.
    virtual bool TopLevel(const std::vector<std::string>&) const { return false; }
    // Where the widget goes for the template's rectangle.
    virtual void Place(QWidget& widget, const CRect& rect) const;

    virtual std::u16string Text(const CWindowHost& host) const;
    virtual void SetText(CWindowHost& host, std::u16string_view text) const;

    // A static's text names the edit or combo box made after it, for
    // screen readers; these are the kinds that label and that take a label.
    virtual bool Labels() const { return false; }
    virtual bool TakesLabel() const { return false; }

    // Paints a window of a kind the toolkit has no control for; false leaves
    // the painting to the toolkit.
    virtual bool Paint(const CWindowHost&, QWidget&) const { return false; }
    // What screen readers call a window whose owner names no role.
    virtual QAccessible::Role Role(const CWindow&, const QWidget&) const { return QAccessible::Client; }

    // The plain kind.
    static const CWindowKind& Plain();

protected:
    ~CWindowKind() = default;
};

bool HasStyle(const std::vector<std::string>& styles, const char* style);
