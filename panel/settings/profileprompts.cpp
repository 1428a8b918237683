/*
 * Two full-screen overlays. SavePromptBox closes and then emits yes() or skip(). SyncCameraPage
 * offers to sync the current camera. Sync runs the function given to setSync on the calling
 * thread, with a value chosen from the global viscatype, then shows "Complete". Skip clears
 * syncOffer, closes and emits skipped().
 */
#include "profileprompts.h"

#include "globals.h"
#include "overlaywidgets.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>


SavePromptBox::SavePromptBox(QWidget *parent) : QWidget(parent)
{
    overlay::makeOverlay(this);
    overlay::label(this, QStringLiteral("Settings saved on current label"), QRect(40, 200, 400, 30));
    overlay::label(this, QStringLiteral("Do you also want to save current \nlabel settings to a profile ?"),
          QRect(40, 300, 400, 60));
    m_yes = overlay::button(this, QStringLiteral("Yes"), QRect(90, 430, 141, 71));
    m_skip = overlay::button(this, QStringLiteral("Skip"), QRect(250, 430, 141, 71));
    // Closing before emitting lets a receiver open the next page with this prompt already hidden.
    connect(m_yes, &QPushButton::clicked, this, [this] {
        close();
        emit yes();
    });
    connect(m_skip, &QPushButton::clicked, this, [this] {
        close();
        emit skip();
    });
}

SyncCameraPage::SyncCameraPage(QWidget *parent) : QWidget(parent)
{
    overlay::makeOverlay(this);
    overlay::label(this, QStringLiteral("Sync Camera(s) to \n current RCP settings?"), QRect(90, 20, 281, 51));
    m_result = overlay::label(this, QStringLiteral("Sync in progress"), QRect(90, 280, 281, 31));
    m_result->hide();
    m_current = new QRadioButton(QStringLiteral("Sync Current Camera Only"), this);
    m_current->setGeometry(50, 220, 331, 31);
    m_current->setStyleSheet(QStringLiteral("color:white; font-weight: bold ;font-size:20px ;"));
    m_current->setFocusPolicy(Qt::NoFocus);
    m_syncButton = overlay::button(this, QStringLiteral("Sync"), QRect(60, 330, 141, 71));
    m_skipButton = overlay::button(this, QStringLiteral("Skip"), QRect(270, 330, 141, 71));
    connect(m_syncButton, &QPushButton::clicked, this, &SyncCameraPage::onSync);
    connect(m_skipButton, &QPushButton::clicked, this, [this] {
        syncOffer = false;
        close();
        emit skipped();
    });
}

void SyncCameraPage::openPage()
{
    // The radio button is checked again on each opening, whatever was left from the last visit.
    m_current->setChecked(true);
    m_result->hide();
    show();
}

void SyncCameraPage::onSync()
{
    m_result->setText(QStringLiteral("Sync in progress"));
    m_result->show();
    // Both buttons are disabled while the sync function runs, so it cannot be started twice or
    // skipped part-way.
    m_syncButton->setEnabled(false);
    m_skipButton->setEnabled(false);
    // Without a sync function nothing is sent, yet the page still reports "Complete" and emits
    // synced().
    if (m_sync)
        m_sync(viscatype == QLatin1String("485") ? 100 : 200);
    // The page stays open after a sync; only Skip closes it.
    syncOffer = false;
    m_result->setText(QStringLiteral("Complete"));
    m_syncButton->setEnabled(true);
    m_skipButton->setEnabled(true);
    emit synced();
}
