#pragma once
// The software update worker: installs the staged program files and sends the
// MCU firmware image. Started at most once per process by the controller.

#include <QThread>

class Controller;
class QTimer;

class UpdateThread : public QThread
{
    Q_OBJECT
public:
    explicit UpdateThread(Controller *controller, QObject *parent = nullptr);
    ~UpdateThread() override;

    // Guards the wait for each MCU acknowledgement. Created by run() on the
    // worker thread, without parent; null outside run().
    QTimer *ackTimer = nullptr;

signals:
    void signalUpdateSuccess();
    void signalUpdateFail();

protected:
    void run() override;

private:
    void onAckTimeout();
    // Copies both program files into the install folder, replacing the old ones
    // only when both copies are complete.
    bool installPrograms(const QString &staging);
    void eraseSettings();
    void addWebServiceStartLine();

    Controller *m_controller;
};
