// The controller's USB update: the drive poll, the update screen, the settings
// import and the MCU firmware transfer. The installation itself runs on
// UpdateThread.

#include "board.h"
#include "controller.h"
#include "globals.h"
#include "knobport.h"
#include "updatearchive.h"
#include "updatecontrol.h"
#include "updatefiles.h"
#include "updatepackage.h"
#include "updatethread.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcUpdate, "vorel.update")

bool USBsave = false;

namespace {
constexpr int kUpdateCheckMs = 500;
constexpr int kRebootDelayMs = 1000;
constexpr int kAckTimeoutMs = 5000;
constexpr int kEntriesOfEmptyFolder = 3;  // ".", ".." and one entry

const QString kDrive = QStringLiteral("/mnt/udisk/");
const QString kStaging = QStringLiteral("/oem/updates/");

// Writes the log line even when updatecreate built no widgets. backVisible false hides the Back
// button, so the page cannot be closed during an install.
void showUpdateScreen(Controller &c, const QString &text, bool backVisible)
{
    qCInfo(lcUpdate).noquote() << "update screen:" << text;
    if (!c.updateWidget)
        return;
    c.updateBackButton->setVisible(backVisible);
    c.updateLabel->setText(text);
    c.updateWidget->show();
    c.updateWidget->raise();
}

void setUpdateText(Controller &c, const QString &text)
{
    qCInfo(lcUpdate).noquote() << "update screen:" << text;
    if (c.updateLabel)
        c.updateLabel->setText(text);
}

// Regular files (not links) directly in dir whose name contains ".conf".
QFileInfoList confFiles(const QString &dir)
{
    QFileInfoList out;
    const QFileInfoList all = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &fi : all) {
        // The name test runs first. isFile and isSymLink then keep folders and links out, so only
        // real files are copied into the live settings.
        if (fi.fileName().contains(QLatin1String(".conf")) && fi.isFile() && !fi.isSymLink())
            out.append(fi);
    }
    return out;
}
}  // namespace

void Controller::setupUpdate()
{
    // updateThread must exist before the first poll, kUpdateCheckMs later, can reach
    // startSoftwareUpdate, which starts it.
    updateThread = new UpdateThread(this);
    connect(updateCheckTimer.get(), &QTimer::timeout, this, &Controller::system_VOREL_update);
    updateCheckTimer->start(kUpdateCheckMs);
    connect(updateThread, &UpdateThread::signalUpdateSuccess, this, &Controller::slot_updatesuccess);
    connect(updateThread, &UpdateThread::signalUpdateFail, this, &Controller::slot_updatefail);
    connect(this, &Controller::signal_mcuupdateComplete, this, &Controller::slot_mcuupdateComplete);
    updatecreate();
    connect(rebootTimer.get(), &QTimer::timeout, this, &Controller::onRebootTimeout);
}

void Controller::teardownUpdate()
{
    // Both timers stop first, so no poll or reboot fires while the rest is taken down.
    updateCheckTimer->stop();
    rebootTimer->stop();
    delete updateThread;  // ends a running transfer and waits for the worker
    updateThread = nullptr;
    // Deleting the widget also deletes its label and button as Qt children, so their pointers are
    // cleared with it.
    delete updateWidget;
    updateWidget = nullptr;
    updateLabel = nullptr;
    updateBackButton = nullptr;
}

void Controller::updatecreate()
{
    // Widgets need a GUI application; a controller in a console process has no screen.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    updateWidget = new QWidget;
    updateWidget->setGeometry(0, 0, 480, 800);
    updateWidget->setStyleSheet(QStringLiteral("background-color:black;"));
    updateLabel = new QLabel(updateWidget);
    updateLabel->setGeometry(10, 300, 460, 21);
    updateLabel->setText(update::kTextUpdating);
    updateLabel->setStyleSheet(QStringLiteral(
        "color:white; border: none; qproperty-alignment: 'AlignCenter'; font-weight: bold ;font-size:18px ;"));
    updateBackButton = new QPushButton(QStringLiteral("Back"), updateWidget);
    updateBackButton->setGeometry(175, 450, 131, 71);
    updateBackButton->setStyleSheet(QStringLiteral(
        "border:1px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:18px ; border-radius:10%; "));
    // Back only closes the page. It does not clear m_updateLatched, so no further package is
    // picked up in this run.
    connect(updateBackButton, &QPushButton::clicked, updateWidget, &QWidget::close);
    updateWidget->hide();
}

void Controller::system_VOREL_update()
{
    const QString drive = board::path(kDrive);
    const QDir dir(drive);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    // A missing or emptied drive lists fewer than three entries. This ends the export block, so a
    // settings package on a later drive is imported.
    if (entries.size() < kEntriesOfEmptyFolder)
        USBsave = false;
    // Once an update or import has started, m_updateLatched stays set and no later poll acts.
    if (!dir.exists() || m_updateLatched)
        return;
    // Entries are sorted case-insensitively. With "RCPConfigs.pk" and "vorel.pk" both present, the
    // settings package wins because R sorts before v.
    const update::PackageChoice pkg = update::firstPackage(entries);
    switch (pkg.kind) {
    case update::PackageKind::Software:
        startSoftwareUpdate(dir.filePath(pkg.name));
        break;
    case update::PackageKind::Settings:
        // Skipped while USBsave is set, so settings just exported to this drive are not read
        // straight back.
        if (!USBsave)
            importSettings(pkg.name);
        break;
    case update::PackageKind::None:
        break;
    }
}

void Controller::startSoftwareUpdate(const QString &packagePath)
{
    showUpdateScreen(*this, update::kTextUpdating, false);
    const QString staging = board::path(kStaging);
    if (!QFileInfo(staging).isDir())
        QDir().mkpath(staging);
    if (!QFileInfo(staging).isDir()) {
        qCWarning(lcUpdate) << "staging folder" << staging << "cannot be created";
        return;  // the next poll tries again
    }
    // The latch is set only once the staging folder exists. From here on, a bad package shows the
    // failure screen instead of being retried on every poll.
    m_updateLatched = true;
    // Leftovers from an earlier package would otherwise be installed along with this one. A
    // partial clean-up is only logged.
    if (!updatefiles::removeContents(staging))
        qCWarning(lcUpdate) << "staging folder" << staging << "not fully emptied";
    const update::ExtractResult r = update::extractArchive(packagePath, staging);
    if (!r.ok) {
        qCWarning(lcUpdate).noquote() << "package" << packagePath << "refused:" << r.error;
        slot_updatefail();
        return;
    }
    const QDir dir(staging);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files))
        QFile::setPermissions(fi.filePath(), updatefiles::kProgramMode);
    board::runCommand(QStringLiteral("sync"), {});
    // The installation erases the settings: nothing pending may write them back.
    if (dir.exists(update::kPanelProgram) && dir.exists(update::kWebProgram))
        releaseSettings();
    // Only when both programs are staged does run install them and erase the settings, so a
    // firmware-only package keeps them. The worker reports back through signalUpdateSuccess,
    // signalUpdateFail or signal_mcuupdateComplete.
    updateThread->start(QThread::InheritPriority);
}

void Controller::importSettings(const QString &entry)
{
    const QString package = QDir(board::path(kDrive)).filePath(entry);
    const QString tmp = board::path(QStringLiteral("tmp/"));
    QDir().mkpath(tmp);
    const QString copy = QDir(tmp).filePath(entry);
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(copy);
    if (!QFile::copy(package, copy))
        qCWarning(lcUpdate) << "cannot copy" << package << "to" << copy;
    const QString unpacked = board::path(QStringLiteral("tmp/configfile"));
    if (QFileInfo(unpacked).isDir())
        updatefiles::removeContents(unpacked);  // nothing of an earlier package may slip in
    else
        QDir().mkpath(unpacked);
    // The latch is set before extraction, so whether the import succeeds or fails, this drive is
    // not imported again in this run.
    m_updateLatched = true;

    const update::ExtractResult r = update::extractArchive(copy, unpacked);
    const QFileInfoList confs = r.ok ? confFiles(unpacked) : QFileInfoList();
    if (confs.isEmpty()) {
        // Keep the current settings: erasing them for a package that brings none would lose them.
        qCWarning(lcUpdate).noquote() << "settings package" << entry << "refused:"
                                      << (r.ok ? QStringLiteral("no .conf file") : r.error);
        showUpdateScreen(*this, update::kTextFailed, true);
        return;
    }

    // The settings are released before the live files are deleted, so nothing pending writes old
    // values over the imported ones.
    releaseSettings();
    const QString live = board::path(QStringLiteral("oem/.config/MyApp/"));
    // The listing has no QDir::Hidden, so dot-named files in the live folder are kept. Every other
    // file there is replaced by the package's .conf set.
    for (const QFileInfo &fi : QDir(live).entryInfoList(QDir::Files | QDir::System))
        QFile::remove(fi.filePath());
    QDir().mkpath(live);
    for (const QFileInfo &fi : confs) {
        const QString to = QDir(live).filePath(fi.fileName());
        QString error;
        // Each file keeps the mode it had in the archive, already limited to 0755 by
        // extractArchive. A failed copy is logged, the remaining files are still copied, and the
        // reboot still follows.
        if (!updatefiles::copyFile(fi.filePath(), to, QFileInfo(fi).permissions(), &error))
            qCWarning(lcUpdate).noquote() << "settings import:" << error;
    }
    showUpdateScreen(*this, update::kTextConfigsImported, false);
    rebootTimer->start(kRebootDelayMs);
}

void Controller::releaseSettings()
{
    if (!settingsReleaseHook)
        return;
    // The hook always runs on the controller's thread. From the update worker, the blocking queued
    // call waits until the hook has finished. On the controller's own thread it is called
    // directly, because a blocking queued call to itself would deadlock.
    if (QThread::currentThread() == thread())
        settingsReleaseHook();
    else
        QMetaObject::invokeMethod(this, [this] { settingsReleaseHook(); }, Qt::BlockingQueuedConnection);
}

void Controller::onRebootTimeout()
{
    board::runCommand(QStringLiteral("reboot"), {});
    rebootTimer->stop();
}

void Controller::slot_updatesuccess()
{
    setUpdateText(*this, update::kTextSuccessReboot);
    rebootTimer->start(kRebootDelayMs);
}

void Controller::slot_updatefail()
{
    setUpdateText(*this, update::kTextFailed);
    // showUpdateScreen hid Back during the install. Showing it now lets the user leave the failure
    // screen.
    if (updateBackButton)
        updateBackButton->show();
}

void Controller::slot_mcuupdateComplete(bool result)
{
    setUpdateText(*this, result ? update::kTextMcuSuccess : update::kTextMcuFailed);
}

uchar Controller::mcuCheckSum(uchar *data, int n)
{
    return ::mcuCheckSum(data, n);
}

// Polls once per soft_global_delay(1). Returns false once gSystemUpdating has been cleared, by
// onAckTimeout or by the thread's destructor. Returns true when gMcuRevUpdate reports an
// acknowledgement, which it consumes, and stops the ack timer.
bool Controller::waitMcuAck()
{
    for (;;) {
        // A time-out clears the flag: an acknowledgement that comes later is too late.
        if (!gSystemUpdating) {
            qDebug() << "return";
            return false;
        }
        if (gMcuRevUpdate) {
            if (updateThread && updateThread->ackTimer)
                updateThread->ackTimer->stop();
            gMcuRevUpdate = false;
            return true;
        }
        soft_global_delay(1);
    }
}

void Controller::up_Mcu(QString path)
{
    qDebug() << "up_Mcu";
    QTimer *ackTimer = updateThread ? updateThread->ackTimer : nullptr;
    if (!QFileInfo::exists(path)) {
        qDebug() << "Error ##: can not find file mcu.bin!";
        emit signal_mcuupdateComplete(false);
        return;
    }
    // A QTimer may only be started from its own thread, and the ack timer lives on the update
    // worker, so any other caller is turned away. The timer is also null whenever
    // UpdateThread::run is not active.
    if (!ackTimer || ackTimer->thread() != QThread::currentThread()) {
        qCWarning(lcUpdate) << "up_Mcu runs on the update worker only";
        emit signal_mcuupdateComplete(false);
        return;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // Reporting an empty transfer as success would leave the MCU without firmware unnoticed.
        qCWarning(lcUpdate) << "cannot read" << path << f.errorString();
        emit signal_mcuupdateComplete(false);
        return;
    }
    // Set before the first frame, because waitMcuAck returns false at once while this flag is
    // clear.
    gSystemUpdating = true;
    QByteArray image = f.readAll();
    f.close();
    gMcuRevUpdate = false;  // only an acknowledgement of our own frames counts

    auto emitFrame = [this](QByteArray frame) {
        emit signal_UpdateMcuUartSend(frame.data(), frame.size());
    };
    emitFrame(update::mcuStartFrame());
    ackTimer->start(kAckTimeoutMs);
    // A failed wait returns without a further signal. onAckTimeout reports the failure itself, and
    // a stop by the destructor emits none.
    if (!waitMcuAck())
        return;
    // Example: a 2500-byte image goes out as two 1024-byte frames and then one 452-byte frame,
    // each waiting for its own acknowledgement.
    while (image.size() >= update::kMcuChunk) {
        emitFrame(update::mcuDataFrame(image.left(update::kMcuChunk)));
        ackTimer->start(kAckTimeoutMs);
        qDebug("write mcu data : %d", update::kMcuChunk);
        image.remove(0, update::kMcuChunk);
        if (!waitMcuAck())
            return;
    }
    if (!image.isEmpty()) {
        emitFrame(update::mcuDataFrame(image));
        ackTimer->start(kAckTimeoutMs);
        if (!waitMcuAck())
            return;
        qDebug("write mcu data : %d", int(image.size()));
    }
    // The end frame is not acknowledged; success is reported right after it is sent.
    emitFrame(update::mcuEndFrame());
    gSystemUpdating = false;
    qDebug() << "## Update :: Mcu update finished!";
    emit signal_mcuupdateComplete(true);
}
