/*
 * Runs the installation from the staging folder on a worker thread. run first creates the
 * single-shot acknowledgement timer on the worker, then acts on the staged files. When both
 * programs are present, they are copied to ".new" names and renamed into place, then the settings
 * are erased and the web service is added to the start script. An MCU image, alone or after the
 * programs, is sent through Controller::up_Mcu. Results reach the controller through
 * signalUpdateSuccess, signalUpdateFail or its MCU completion signal.
 */
#include "updatethread.h"

#include "board.h"
#include "controller.h"
#include "globals.h"
#include "updatefiles.h"
#include "updatepackage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcUpdThread, "vorel.update")

UpdateThread::UpdateThread(Controller *controller, QObject *parent) : QThread(parent), m_controller(controller) {}

UpdateThread::~UpdateThread()
{
    if (isRunning()) {
        // Ends a transfer waiting for an acknowledgement at its next pause.
        gSystemUpdating = false;
        wait();
    }
}

void UpdateThread::run()
{
    qDebug() << "UpdateThreadbegin";
    // Created inside run, so the timer belongs to the worker thread; up_Mcu checks this before
    // starting it.
    std::unique_ptr<QTimer> timer(new QTimer);
    timer->setSingleShot(true);
    ackTimer = timer.get();
    connect(ackTimer, &QTimer::timeout, ackTimer, [this] { onAckTimeout(); }, Qt::DirectConnection);

    const QString staging = board::path(QStringLiteral("/oem/updates/"));
    const QDir dir(staging);
    const bool hasPanel = QFileInfo(dir.filePath(update::kPanelProgram)).isFile();
    const bool hasWeb = QFileInfo(dir.filePath(update::kWebProgram)).isFile();
    const QString mcuPath = dir.filePath(update::kMcuImage);
    const bool hasMcu = QFileInfo(mcuPath).isFile();

    // Without both programs and without firmware, there is nothing to install.
    if ((!hasPanel || !hasWeb) && !hasMcu) {
        emit signalUpdateFail();
    } else {
        qDebug() << "file exists";
        if (!hasPanel || !hasWeb) {
            m_controller->up_Mcu(mcuPath);
        } else if (!installPrograms(staging)) {
            // Nothing was replaced: the panel keeps its programs and settings.
            emit signalUpdateFail();
        } else {
            eraseSettings();
            addWebServiceStartLine();
            // When firmware is also staged, success is reported by the MCU completion signal
            // instead.
            if (!hasMcu)
                emit signalUpdateSuccess();
            else
                m_controller->up_Mcu(mcuPath);
        }
    }
    board::runCommand(QStringLiteral("sync"), {});
    // Cleared before the unique_ptr deletes the timer at the end of run, so up_Mcu and waitMcuAck
    // see null rather than a destroyed timer.
    ackTimer = nullptr;
}

void UpdateThread::onAckTimeout()
{
    if (ackTimer)
        ackTimer->stop();
    // Reports the failure first, then clears gSystemUpdating, which ends the pending waitMcuAck
    // with false.
    emit m_controller->signal_mcuupdateComplete(false);
    gSystemUpdating = false;
}

bool UpdateThread::installPrograms(const QString &staging)
{
    const QString bin = board::path(QStringLiteral("/oem/usr/bin/"));
    QDir().mkpath(bin);
    const QStringList names{update::kPanelProgram, update::kWebProgram};
    QStringList staged;
    for (const QString &name : names) {
        const QString tmp = QDir(bin).filePath(name + QStringLiteral(".new"));
        QString error;
        if (!updatefiles::copyFile(QDir(staging).filePath(name), tmp, updatefiles::kProgramMode, &error)) {
            qCWarning(lcUpdThread) << "install" << name << "failed:" << error;
            for (const QString &s : staged)
                QFile::remove(s);
            QFile::remove(tmp);
            return false;
        }
        staged.append(tmp);
    }
    // All copies finish before any rename, so a copy failure leaves both installed programs
    // untouched.
    for (int i = 0; i < names.size(); ++i) {
        const QString dest = QDir(bin).filePath(names[i]);
        if (std::rename(QFile::encodeName(staged[i]).constData(), QFile::encodeName(dest).constData()) != 0) {
            qCWarning(lcUpdThread) << "install" << names[i] << "failed:" << strerror(errno);
            return false;
        }
    }
    return true;
}

void UpdateThread::eraseSettings()
{
    // The new programs start from defaults: every settings file goes, profiles included.
    m_controller->releaseSettings();
    // Dot-named entries directly in /oem/.config/ are not removed by removeContents.
    updatefiles::removeContents(board::path(QStringLiteral("/oem/.config/")));
}

void UpdateThread::addWebServiceStartLine()
{
    const QString script = board::path(QStringLiteral("etc/init.d/RkLunch.sh"));
    QFile f(script);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcUpdThread) << "start script:" << f.errorString();
        return;
    }
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    bool changed = false;
    const QString edited = update::withWebServiceLine(text, &changed);
    // A script that needs no edit is not rewritten.
    if (!changed)
        return;
    QString error;
    if (!updatefiles::writeFileAtomically(script, edited.toUtf8(), &error))
        qCWarning(lcUpdThread) << "start script:" << error;
}
