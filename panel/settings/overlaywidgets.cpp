/*
 * Gives every settings overlay the same look: each helper creates its widget as a child of the
 * given parent, places it at a fixed geometry and applies an inline style sheet, so callers supply
 * only text and position.
 */
#include "overlaywidgets.h"

#include <QLabel>
#include <QPushButton>

namespace overlay {

void makeOverlay(QWidget *w)
{
    w->setWindowFlag(Qt::Window, true);
    w->setFixedSize(480, 850);
    w->setStyleSheet(QStringLiteral("background-color:black;"));
}

QLabel *label(QWidget *parent, const QString &text, QRect geometry, int px, bool centred)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    // With centred false the first placeholder gets an empty string, so the label keeps QLabel's
    // default alignment.
    l->setStyleSheet(QStringLiteral("color:white; border: none;%1font-weight: bold ;font-size:%2px ; ")
                         .arg(centred ? QStringLiteral("qproperty-alignment: 'AlignCenter';") : QString())
                         .arg(px));
    return l;
}

QPushButton *button(QWidget *parent, const QString &text, QRect geometry)
{
    auto *b = new QPushButton(text, parent);
    b->setGeometry(geometry);
    b->setStyleSheet(QStringLiteral(
        "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:20px ; border-radius:10%; "));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace overlay
