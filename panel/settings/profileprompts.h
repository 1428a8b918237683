#pragma once
// The save prompt ("Settings saved on current label ...") and the camera sync
// page. Full-screen overlays the main window shows and closes.

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;

class SavePromptBox : public QWidget
{
    Q_OBJECT
public:
    explicit SavePromptBox(QWidget *parent = nullptr);
    QPushButton *yesButton() const { return m_yes; }
    QPushButton *skipButton() const { return m_skip; }

signals:
    // Emitted after the prompt has closed: the main window then runs
    // savecurrentlabel() and, for "Yes", opens the profile slot page.
    void yes();
    void skip();

private:
    QPushButton *m_yes = nullptr;
    QPushButton *m_skip = nullptr;
};

class SyncCameraPage : public QWidget
{
    Q_OBJECT
public:
    explicit SyncCameraPage(QWidget *parent = nullptr);

    // What "Sync" runs: slot_sync(ms) with 100 ms on RS-485, 200 ms otherwise.
    void setSync(std::function<void(int ms)> sync) { m_sync = std::move(sync); }
    // Shown with the radio button checked and the result hidden.
    void openPage();

    QLabel *resultLabel() const { return m_result; }
    QPushButton *syncButton() const { return m_syncButton; }
    QPushButton *skipButton() const { return m_skipButton; }

    // Cleared by "Skip" and after every completed sync; true from start-up.
    bool syncOffer = true;

signals:
    void skipped();
    void synced();

private:
    void onSync();

    QLabel *m_result = nullptr;
    QRadioButton *m_current = nullptr;
    QPushButton *m_syncButton = nullptr;
    QPushButton *m_skipButton = nullptr;
    std::function<void(int)> m_sync;
};
