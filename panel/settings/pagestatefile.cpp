#include "pagestatefile.h"

#include "settingsfiles.h"
#include "settingsnames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <memory>


namespace settings::pagestatefile {

namespace {

// Lives on the writer thread (or is called directly when there is no application).
class Writer : public QObject
{
public:
    QSettings &file()
    {
        const QString path = filePath(names::kLiveOrg, names::kPageStateApp);
        if (!m_file || m_file->fileName() != path) {
            m_file = std::make_unique<QSettings>(path, QSettings::IniFormat);
            m_file->installEventFilter(this);
        }
        return *m_file;
    }

    // QSettings rewrites the file by itself at the next event after a change;
    // here the rewrite waits for the sync timer instead.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_file && watched == m_file.get() && event->type() == QEvent::UpdateRequest)
            return true;
        return QObject::eventFilter(watched, event);
    }

    void apply(const QString &group, const QVariantMap &values)
    {
        QSettings &s = file();
        s.beginGroup(group);
        for (auto it = values.begin(); it != values.end(); ++it)
            s.setValue(it.key(), it.value());
        s.endGroup();
        // The rewrite waits until changes pause: a camera switch writes the slot
        // it leaves and at once reads the chosen one, which must not queue
        // behind a rewrite; a burst of switches costs one rewrite.
        if (!threaded)
            return;
        if (!m_syncTimer) {
            m_syncTimer = new QTimer(this);
            m_syncTimer->setSingleShot(true);
            m_syncTimer->setInterval(kSyncDelayMs);
            connect(m_syncTimer, &QTimer::timeout, this, [this] { sync(); });
        }
        m_syncTimer->start();
    }

    QVariantMap read(const QString &group)
    {
        QSettings &s = file();
        QVariantMap out;
        s.beginGroup(group);
        for (const QString &k : s.childKeys())
            out.insert(k, s.value(k));
        s.endGroup();
        return out;
    }

    QStringList groups() { return file().childGroups(); }
    void sync()
    {
        if (m_syncTimer)
            m_syncTimer->stop();
        if (m_file)
            m_file->sync();
    }
    void drop()
    {
        if (m_file) {
            m_file->clear();  // the destructor then writes an empty file, deleted next
            m_file.reset();
        }
    }

    bool threaded = false;  // without a writer thread the caller syncs

private:
    static constexpr int kSyncDelayMs = 300;
    QTimer *m_syncTimer = nullptr;
    std::unique_ptr<QSettings> m_file;
};

struct Store {
    QHash<QString, QVariantMap> cache;  // groups as last read or written
    bool groupsKnown = false;
    QStringList groups;
    Writer *writer = nullptr;
    QThread *thread = nullptr;
};

Store &store()
{
    static Store s;
    return s;
}

void stopWriter()
{
    Store &st = store();
    if (!st.thread)
        return;
    flush();
    st.thread->quit();
    st.thread->wait();
    delete st.writer;
    delete st.thread;
    st.writer = nullptr;
    st.thread = nullptr;
}

Writer &writer()
{
    Store &st = store();
    if (!st.writer) {
        st.writer = new Writer;
        if (QCoreApplication::instance()) {
            st.thread = new QThread;
            st.thread->setObjectName(QStringLiteral("pagestate-writer"));
            st.writer->moveToThread(st.thread);
            st.writer->threaded = true;
            st.thread->start(QThread::LowPriority);
            qAddPostRoutine(stopWriter);  // before the application object goes
        }
    }
    return *st.writer;
}

// Runs f on the writer and waits for it (queued work before it runs first).
template <typename F>
auto onWriter(F f) -> decltype(f(writer()))
{
    Writer &w = writer();
    Store &st = store();
    if (!st.thread || QThread::currentThread() == st.thread)
        return f(w);
    decltype(f(w)) result{};
    QMetaObject::invokeMethod(
        &w, [&] { result = f(w); }, Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace

QVariantMap readGroup(const QString &group)
{
    Store &st = store();
    auto it = st.cache.find(group);
    if (it != st.cache.end())
        return it.value();
    const QVariantMap values = onWriter([group](Writer &w) { return w.read(group); });
    st.cache.insert(group, values);
    return values;
}

bool hasGroup(const QString &group)
{
    Store &st = store();
    if (!st.groupsKnown) {
        st.groups = onWriter([](Writer &w) { return w.groups(); });
        st.groupsKnown = true;
    }
    return st.groups.contains(group);
}

void writeGroup(const QString &group, const QVariantMap &values)
{
    Store &st = store();
    // A cached group is updated in place; one not read yet is left to the
    // writer, which has the change before any later read reaches it.
    auto cached = st.cache.find(group);
    if (cached != st.cache.end())
        for (auto it = values.begin(); it != values.end(); ++it)
            cached->insert(it.key(), it.value());
    if (st.groupsKnown && !st.groups.contains(group))
        st.groups.append(group);
    Writer &w = writer();
    if (!st.thread) {
        w.apply(group, values);
        w.sync();
        return;
    }
    QMetaObject::invokeMethod(&w, [&w, group, values] { w.apply(group, values); }, Qt::QueuedConnection);
}

void flush()
{
    if (!store().writer)
        return;
    onWriter([](Writer &w) {
        w.sync();
        return 0;
    });
}

void discard()
{
    Store &st = store();
    st.cache.clear();
    st.groups.clear();
    st.groupsKnown = false;
    if (!st.writer)
        return;
    onWriter([](Writer &w) {
        w.drop();
        return 0;
    });
}

}  // namespace settings::pagestatefile
