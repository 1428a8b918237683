#pragma once
// A serial camera line on a pseudo-terminal: the panel opens the slave path,
// the simulator reads and answers on the master side.

#include "camstate.h"
#include "serialframer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class FrameLog;
class QSocketNotifier;

struct SerialCamera {
    enum Protocol { Visca, PelcoD, PelcoP };
    Protocol protocol = Visca;
    int address = 1;  // as set on the camera: VISCA 1..7, Pelco 1..255
    CamState state;
    QString name() const;
};

class PtyLine : public QObject
{
    Q_OBJECT
public:
    PtyLine(QString name, QList<SerialCamera> cameras, FrameLog *log, QObject *parent = nullptr);
    ~PtyLine() override;

    // Creates the pseudo-terminal; false with an error text on failure.
    bool open(QString *error);
    QString slavePath() const { return m_slavePath; }
    QString name() const { return m_name; }

private:
    void onReadable();
    void handle(const SerialFrame &f);
    void writeReply(const QByteArray &bytes);

    QString m_name;
    QList<SerialCamera> m_cameras;
    FrameLog *m_log;
    int m_master = -1;
    int m_slaveKeep = -1;  // keeps the line up while no panel has the slave open
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    SerialFramer m_framer;
    QTimer m_quiet;
};

// "visca:1,pelco-d:2,pelco-p:3" -> cameras; false on a bad item.
bool parseSerialCameras(const QString &list, QList<SerialCamera> *out);
