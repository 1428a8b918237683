#pragma once
// ApiWindow over the panel's main window, for the program's start-up code
// (the only place that sees both the window and the API). Header-only so the
// HTTP library itself does not depend on the UI library.

#include "apiexchangeapplier.h"
#include "matrix.h"
#include "networkpage.h"
#include "settingsfiles.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

template <class Window>
class MainWindowApi : public ApiWindow
{
public:
    explicit MainWindowApi(Window *window) : w(window) {}

    bool panelLocked() const override { return w->panelLocked; }
    int currentSlot() const override { return w->currentSlot; }
    QString slotCaption(int slot) const override
    {
        const QAbstractButton *b = w->cameraButton(slot);
        return b ? b->text() : QString();
    }
    void setSlotCaption(int slot, const QString &text) override
    {
        if (QAbstractButton *b = w->cameraButton(slot))
            b->setText(text);
    }
    QStringList &slotLabels() override { return w->slotLabels; }
    QStringList &slotSavedFlags() override { return w->slotSavedFlags; }
    void endSetupModes() override
    {
        w->setupMode = false;
        w->profileCopyMode = false;
    }
    void showReassignedCamera() override
    {
        // The slot's page state is saved by the camera choice when the
        // operator leaves the slot; until then it starts from the model defaults.
        if (QWidget *m = w->matrixWindow())
            m->hide();
        w->dataexchange();
        w->settextinit();
        w->writeStatusLine();
        if (QPushButton *first = w->menuButton(1))
            first->click();
    }
    void applyNetwork() override
    {
        if (auto *page = w->template findChild<NetworkPage *>()) {
            page->applyRemoteChange();
            return;
        }
        settings::networkdatasave();
    }

private:
    Window *w;
};
