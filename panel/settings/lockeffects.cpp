/*
 * Applies the PIN lock to two button groups. Camera buttons 1..100 stay enabled unless the panel
 * is locked and they have no caption. The favourite buttons 185..190 and 208..213 get captions for
 * the locked or unlocked state. Ids the group lacks are skipped, and a null group does nothing.
 */
#include "lockeffects.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace lockeffects {

void applyToCameraButtons(QButtonGroup *camButtons, bool locked)
{
    if (!camButtons)
        return;
    for (int id = 1; id <= 100; ++id)
        if (QAbstractButton *b = camButtons->button(id))
            b->setEnabled(!locked || !b->text().isEmpty());
}

void applyToFavouriteCaptions(QButtonGroup *pageButtons, bool locked)
{
    if (!pageButtons)
        return;
    for (int id = 185; id <= 190; ++id)
        if (QAbstractButton *b = pageButtons->button(id))
            b->setText(locked ? QStringLiteral("No Button") : QStringLiteral("Hold 2 sec"));
    for (int id = 208; id <= 213; ++id)
        if (QAbstractButton *b = pageButtons->button(id))
            b->setText(locked ? QStringLiteral("set") : QStringLiteral("to set"));
}

}  // namespace lockeffects
