#pragma once

// Framework-internal: the toolkit widget behind a CWindow, and the bridge
// that hands the widget's events to the window's handlers.

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <memory>
#include <string>

#include "ui/framework/CPainter.h"
#include "ui/framework/CWindow.h"
#include "ui/framework/QtBridge.h"
#include "ui/framework/WindowKind.h"

class CHostLink {
public:
    virtual ~CHostLink() = default;
    CWindow* owner = nullptr;
};

struct CWindowHost {
    QPointer<QWidget> widget;
    CHostLink* link = nullptr;
    const CWindowKind* kind = nullptr;
    std::u16string text;   // a window the toolkit holds no text for
    bool notify = false;   // a static that reports clicks
    bool dragging = false;
    QPoint dragOffset;
    bool region = false;
    QRegion mask;
    QPointer<QScrollBar> verticalBar;

    // Keeps the scroll bar along the right edge.
    void PlaceScrollBar();

    static CWindow* OwnerOf(QWidget* widget);
};

inline CPoint ToPoint(const QPointF& p)
{
    return {int(p.x()), int(p.y())};
}

// The toolkit widget of one window: every event goes to the window's handlers
// first, then gets the toolkit's own handling.
template <class Base>
class THost final : public Base, public CHostLink {
public:
    THost(CWindowHost& host, QWidget* parent) : Base(parent), host(host)
    {
        this->setMouseTracking(true);
        this->setAttribute(Qt::WA_Hover, false);
    }

    CWindowHost& host;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (owner && owner->ownerPaint) {
            QPainter painter(this);
            auto impl = std::make_unique<CPainter::Impl>();
            impl->painter = &painter;
            impl->font = this->font();
            CPainter wrapped(std::move(impl));
            owner->OnPaint(wrapped);
            return;
        }
        if (!host.kind->Paint(host, *this))
            Base::paintEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        QPointer<QWidget> self(this);
        if (event->button() == Qt::LeftButton && owner) {
            owner->OnLButtonDown(ToPoint(event->position()));
            if (self && owner && host.notify)
                owner->NotifyParent(owner->Id());
        }
        if (!self)
            return;
        Base::mousePressEvent(event);
        event->accept();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QPointer<QWidget> self(this);
        host.dragging = false;
        if (event->button() == Qt::LeftButton && owner)
            owner->OnLButtonUp(ToPoint(event->position()));
        if (!self)
            return;
        Base::mouseReleaseEvent(event);
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        QPointer<QWidget> self(this);
        if (host.dragging && (event->buttons() & Qt::LeftButton)) {
            this->move(event->globalPosition().toPoint() - host.dragOffset);
        }
        if (owner)
            owner->OnMouseMove(ToPoint(event->position()));
        if (!self)
            return;
        Base::mouseMoveEvent(event);
        event->accept();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        host.PlaceScrollBar();
        Base::resizeEvent(event);
        if (owner)
            owner->OnSize(owner->ClientSize());
    }

    void leaveEvent(QEvent* event) override
    {
        if (owner)
            owner->OnMouseLeave();
        Base::leaveEvent(event);
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && owner)
            owner->OnEnable(this->isEnabled());
        Base::changeEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        if (owner)
            owner->OnClose();
    }
};

// A new widget of class `Base` for the window `host` stands for, linked to it.
template <class Base>
Base* MakeHost(CWindowHost& host, QWidget* parent)
{
    auto* widget = new THost<Base>(host, parent);
    host.link = widget;
    return widget;
}
