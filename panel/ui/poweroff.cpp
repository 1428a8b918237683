/*
 * A full-screen black widget that starts a single-shot timer on a touch and stops it on release.
 * Only a touch held for kHoldMs reaches onLongPress, which emits signal_timeout and clears the
 * global poweroffflag.
 */
#include "poweroff.h"

#include "globals.h"

#include <QLoggingCategory>
#include <QMouseEvent>

Q_LOGGING_CATEGORY(lcPowerOff, "vorel.ui.poweroff")

poweroff::poweroff(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("poweroff"));
    resize(480, 800);
    setStyleSheet(QStringLiteral("background-color:black;\n"));
    setWindowTitle(QStringLiteral("Form"));
    setAttribute(Qt::WA_StyledBackground, true);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kHoldMs);
    connect(&m_timer, &QTimer::timeout, this, &poweroff::onLongPress);
}

void poweroff::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcPowerOff) << "poweroffpressed";
    // start restarts a running timer, so each new touch counts the full hold from zero.
    m_timer.start(kHoldMs);
    event->accept();
}

void poweroff::mouseReleaseEvent(QMouseEvent *event)
{
    qCDebug(lcPowerOff) << "poweroffreleased";
    m_timer.stop();
    event->accept();
}

void poweroff::onLongPress()
{
    qCDebug(lcPowerOff) << "powerofflongpressed";
    emit signal_timeout();
    poweroffflag = false;
}
