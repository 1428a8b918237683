#include "pagestatefile.h"

#include "settingsfiles.h"
#include "settingsnames.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <memory>

namespace settings::pagestatefile {

namespace {
std::unique_ptr<QSettings> g_file;
bool g_pending = false;
bool g_flushQueued = false;
bool g_quitHooked = false;

QSettings &instance()
{
    const QString path = filePath(names::kLiveOrg, names::kPageStateApp);
    if (!g_file || g_file->fileName() != path) {
        if (g_file)
            g_file->sync();
        g_file = std::make_unique<QSettings>(path, QSettings::IniFormat);
        g_pending = false;
    }
    return *g_file;
}
}  // namespace

QSettings &forRead()
{
    QSettings &s = instance();
    if (!g_pending)
        s.sync();  // nothing of ours to write: only re-reads when the file changed on disk
    return s;
}

QSettings &forWrite()
{
    QSettings &s = instance();
    g_pending = true;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        return s;  // the caller's flush() below runs at once
    }
    if (!g_quitHooked) {
        g_quitHooked = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { flush(); });
    }
    if (!g_flushQueued) {
        g_flushQueued = true;
        QTimer::singleShot(0, app, [] {
            g_flushQueued = false;
            flush();
        });
    }
    return s;
}

void flush()
{
    if (g_file && g_pending) {
        g_file->sync();
        g_pending = false;
    }
}

void discard()
{
    g_pending = false;
    if (g_file) {
        g_file->clear();  // what the destructor writes is then an empty file, deleted next
        g_file.reset();
    }
}

}  // namespace settings::pagestatefile
