/*
 * Packs the live settings folder into a ustar archive and copies it onto the mounted USB drive,
 * reporting progress and the outcome in a notice box. saveConfigToUsb checks the drive first.
 * exportToUsb then runs writeSettingsArchive, which flushes pending settings, writes a .part file
 * and renames it, and then copyConfFile, which streams the archive in 1024-byte blocks while
 * pumping the event loop. The drive is unmounted after every export attempt, whether it succeeded
 * or failed.
 */
#include "usbexport.h"

#include "overlaywidgets.h"

#include "board.h"
#include "settingsfiles.h"
#include "settingsnames.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProgressDialog>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

Q_LOGGING_CATEGORY(lcUsbExport, "vorel.usbexport")

UsbNoticeBox::UsbNoticeBox(QWidget *parent) : QWidget(parent)
{
    // The box starts out with the success text; saveConfigToUsb replaces it before showing any
    // outcome.
    overlay::makeOverlay(this);
    m_label = overlay::label(this, QStringLiteral("Save success,file name is RCPConfigs.pk"), QRect(40, 200, 400, 100));
    m_ok = overlay::button(this, QStringLiteral("OK"), QRect(170, 430, 141, 71));
    connect(m_ok, &QPushButton::clicked, this, &QWidget::close);
}

namespace usbexport {

namespace {
struct ArchiveCloser {
    // archive_write_free also closes an archive that is still open, so an early return still
    // releases the output file.
    void operator()(archive *a) const
    {
        archive_write_free(a);
    }
};
struct EntryFree {
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};

// Reads the whole file into memory so the size is known before the header is written, as ustar
// needs it there; folders get a header only. Returns true only when every byte was written.
bool addEntry(archive *a, const QFileInfo &fi, const QString &member)
{
    std::unique_ptr<archive_entry, EntryFree> e(archive_entry_new());
    const QByteArray name = member.toUtf8();
    archive_entry_set_pathname(e.get(), name.constData());
    archive_entry_set_mtime(e.get(), fi.lastModified().toSecsSinceEpoch(), 0);
    if (fi.isDir()) {
        archive_entry_set_filetype(e.get(), AE_IFDIR);
        archive_entry_set_perm(e.get(), 0755);
        return archive_write_header(a, e.get()) == ARCHIVE_OK;
    }
    QFile f(fi.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    archive_entry_set_size(e.get(), data.size());
    if (archive_write_header(a, e.get()) != ARCHIVE_OK)
        return false;
    return archive_write_data(a, data.constData(), size_t(data.size())) == data.size();
}
}  // namespace

bool writeSettingsArchive(const QString &tarPath)
{
    // Pending settings are flushed first so the archive holds what the panel currently has, not an
    // older state of the files.
    settings::flushPendingWrites();
    const QString src = board::path(QStringLiteral("/oem/.config/") + QLatin1String(settings::names::kLiveOrg));
    QDir().mkpath(QFileInfo(tarPath).absolutePath());
    // Writing under a .part name leaves any earlier archive at tarPath intact until the new one is
    // complete.
    const QString part = tarPath + QStringLiteral(".part");
    std::unique_ptr<archive, ArchiveCloser> a(archive_write_new());
    archive_write_set_format_ustar(a.get());
    if (archive_write_open_filename(a.get(), QFile::encodeName(part).constData()) != ARCHIVE_OK) {
        qCWarning(lcUsbExport) << "cannot write" << part << archive_error_string(a.get());
        return false;
    }
    bool ok = true;
    // A missing settings folder still produces a valid empty archive and returns true.
    if (QFileInfo(src).isDir()) {
        // The root goes in as "./" and each member as "./" plus its relative path, with folders
        // ending in a slash; for example, src/lockflagandcode.conf becomes
        // "./lockflagandcode.conf".
        ok = addEntry(a.get(), QFileInfo(src), QStringLiteral("./"));
        QDirIterator it(src, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (ok && it.hasNext()) {
            it.next();
            const QFileInfo fi = it.fileInfo();
            if (fi.isSymLink() || !(fi.isDir() || fi.isFile()))
                continue;  // only plain files and folders go into the package
            const QString rel = QStringLiteral("./") + QDir(src).relativeFilePath(fi.filePath()) +
                                (fi.isDir() ? QStringLiteral("/") : QString());
            ok = addEntry(a.get(), fi, rel);
        }
    }
    // Close runs even after a failed entry so the file is released; the result counts only when
    // both the close and every entry succeeded.
    ok = archive_write_close(a.get()) == ARCHIVE_OK && ok;
    // Freeing the archive here, before the rename or removal, makes sure the .part file is closed.
    a.reset();
    if (!ok) {
        qCWarning(lcUsbExport) << "settings archive incomplete";
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not replace an existing file, so the old archive is removed first.
    QFile::remove(tarPath);
    return QFile::rename(part, tarPath);
}

bool copyConfFile(const QString &from, const QString &to, QWidget *noticeBox)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcUsbExport) << "cannot copy" << from << "to" << to;
        return false;
    }
    const qint64 size = in.size();
    std::unique_ptr<QProgressDialog> progress;
    // The progress window exists only under a widget application; without one the copy runs with
    // no window.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Copying file..."), QString(), 0, int(size),
                                                     noticeBox, Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint);
        progress->setWindowModality(Qt::WindowModal);
        progress->setAutoClose(true);
        progress->setCancelButton(nullptr);
        progress->setGeometry(170, 380, 141, 71);
    }
    qint64 done = 0;
    bool ok = true;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1024);
        if (block.isEmpty())
            break;
        const qint64 written = out.write(block);
        if (written != block.size()) {
            ok = false;
            break;
        }
        done += written;
        if (progress)
            progress->setValue(int(done));
        // Processing events between blocks lets the progress window and the notice box repaint.
        QCoreApplication::processEvents();
    }
    if (progress)
        progress->setValue(int(size));
    // The copy counts only when the flush succeeds, no write was short and the byte total matches
    // the size taken at open, so a file that shrank during the copy fails.
    ok = out.flush() && ok && done == size;
    if (!ok)
        qCWarning(lcUsbExport) << "copy to" << to << "failed";
    return ok;
}

bool exportToUsb(QWidget *noticeBox)
{
    const QString tar = board::path(QStringLiteral("tmp/RCPConfigs.tar"));
    if (!writeSettingsArchive(tar))
        return false;
    return copyConfFile(tar, board::path(QStringLiteral("/mnt/udisk/RCPConfigs.pk")), noticeBox);
}

SaveResult saveConfigToUsb(UsbNoticeBox *box)
{
    const QString drive = board::path(QStringLiteral("/mnt/udisk/"));
    if (!QFileInfo(drive).isDir())
        return SaveResult::NoDrive;
    if (box)
        box->show();
    // A mount point with no entries at all is taken to mean that no drive is mounted there.
    if (QDir(drive).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty()) {
        if (box) {
            box->label()->setText(QStringLiteral("USB flash drive not recognized, \n please insert the USB flash drive"));
            box->okButton()->show();
        }
        return SaveResult::NotInserted;
    }
    qCDebug(lcUsbExport) << "======save configs";
    if (box) {
        box->label()->setText(QStringLiteral("Copying file..."));
        // The OK button stays hidden during the copy so the box cannot be closed partway through.
        box->okButton()->hide();
    }
    const bool ok = exportToUsb(box);
    // Unmount the drive's mount point so it can be pulled; no device-name globbing.
    board::runCommand(QStringLiteral("umount"), {QDir::cleanPath(drive)});
    if (box) {
        box->label()->setText(ok ? QStringLiteral("Save success! \n file name is RCPConfigs.pk")
                                 : QStringLiteral("Save failed! \n please check the USB flash drive"));
        box->okButton()->show();
    }
    return ok ? SaveResult::Saved : SaveResult::Failed;
}

}  // namespace usbexport
