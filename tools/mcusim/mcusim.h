#pragma once
// Knob microcontroller simulator: owns a pseudo-terminal that stands in for
// the MCU's UART, sends knob, key and version frames on command, acknowledges
// (or ignores) update frames, and records everything that passes.

#include "mcuwire.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace mcusim {

class McuSim : public QObject
{
    Q_OBJECT
public:
    explicit McuSim(QObject *parent = nullptr);
    ~McuSim() override;

    // Creates the pseudo-terminal. False with a message on failure.
    bool open(QString *error);
    QString slavePath() const { return m_slavePath; }

    // Appends one JSON line per frame to path. False when it cannot be opened.
    bool setLogFile(const QString &path);
    // Writes the received firmware image to path at each update end.
    void setImageFile(const QString &path) { m_imagePath = path; }
    void setAutoAck(bool on) { m_autoAck = on; }
    bool autoAck() const { return m_autoAck; }

    // Runs one command line (see help()); returns "ok ..." or "error: ...".
    QString execute(const QString &line);
    static QString help();

    // Writes bytes to the panel and records them.
    void send(const QByteArray &bytes, const QString &kind);

    const QList<RxFrame> &received() const { return m_received; }
    int imageBytes() const { return m_image.size(); }

signals:
    void frameReceived(const mcusim::RxFrame &frame);

private:
    void onReadable();
    void handle(const RxFrame &f);
    void record(const char *dir, const QByteArray &bytes, const QString &kind);
    QString spin(int knob, int detents, int intervalMs);

    int m_master = -1;
    int m_slave = -1;  // kept open so the line stays up between panel runs
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    RxAssembler m_rx;
    QList<RxFrame> m_received;
    QByteArray m_image;
    QString m_imagePath;
    bool m_autoAck = true;
    std::unique_ptr<QFile> m_log;
    QTimer *m_spinTimer = nullptr;
    int m_spinLeft = 0;
    int m_spinKnob = 1;
    bool m_spinUp = true;
};

}  // namespace mcusim
