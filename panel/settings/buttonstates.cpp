/*
 * Captures and restores the look of page buttons in a QButtonGroup by id. capturePageButtons
 * reads, for each stored id present in the group, its geometry as text, its style sheet, its
 * caption and its enabled state. applyPageButtons writes back all of these except the geometry. A
 * null group gives an empty map, or does nothing.
 */
#include "buttonstates.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace settings {

std::map<int, ButtonState> capturePageButtons(const QButtonGroup *group)
{
    std::map<int, ButtonState> out;
    if (!group)
        return out;
    for (int id : storedButtonIds()) {
        const QAbstractButton *b = group->button(id);
        if (!b)
            continue;
        // Never read back; a short text keeps the large page-state file small.
        const QRect g = b->geometry();
        // x, y, width and height joined by spaces, for example "10 20 100 40".
        const QByteArray geometry = QByteArray::number(g.x()) + ' ' + QByteArray::number(g.y()) + ' ' +
                                    QByteArray::number(g.width()) + ' ' + QByteArray::number(g.height());
        out[id] = ButtonState{geometry, b->styleSheet(), b->text(), b->isEnabled()};
    }
    return out;
}

void applyPageButtons(QButtonGroup *group, const std::map<int, ButtonState> &buttons)
{
    if (!group)
        return;
    for (const auto &[id, st] : buttons) {
        QAbstractButton *b = group->button(id);
        if (!b)
            continue;
        b->setStyleSheet(st.styleSheet);
        b->setText(st.text);
        b->setEnabled(st.enabled);
    }
}

}  // namespace settings
