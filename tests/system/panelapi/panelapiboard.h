#pragma once
// A fresh simulated board with the panel program running on it, reached only
// through its HTTP API; the camera simulator plays an IP camera and the search.

#include <httplib.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <functional>

struct HttpReply {
    // Stays 0 when the client got no HTTP response at all, for example a refused connection or a
    // timeout.
    int status = 0;  // 0: no answer
    QByteArray body;
};

// Listening on port 0 lets the system pick a free port. The socket closes on return, leaving the
// number for the panel to bind.
inline int freeTcpPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// The same as freeTcpPort, for UDP.
inline int freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

inline QString sourceDir()
{
    // Returns an empty string when the variable is unset, which turns paths built from it into
    // root-relative ones.
    return qEnvironmentVariable("VOREL_SOURCE_DIR");
}

inline QString buildDir()
{
    return qEnvironmentVariable("VOREL_BUILD_DIR");
}

class PanelBoard
{
public:
    // Seeds settings files on the board before the panel starts.
    using Seed = std::function<void(const QString &root)>;

    // The temporary directory, removed together with the PanelBoard.
    QString root() const { return m_dir.path(); }
    int apiPort() const { return m_apiPort; }
    int searchPort() const { return m_searchPort; }
    // The listener settings file as the test wrote it.
    QByteArray webIniWritten() const { return m_webIni; }
    QString error() const { return m_error; }

    bool start(const Seed &seed = {})
    {
        // The search port is chosen before make-board.sh and kept for camsim. The VOREL_UDP_PORT
        // value is fresh and not remembered.
        m_searchPort = freeUdpPort();
        QProcess make;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VOREL_SEARCH_PORT", QString::number(m_searchPort));
        env.insert("VOREL_UDP_PORT", QString::number(freeUdpPort()));
        make.setProcessEnvironment(env);
        make.start("bash", {sourceDir() + "/scripts/make-board.sh", root()});
        // Gives the script 20 s, and a failure carries its standard error.
        if (!make.waitForFinished(20000) || make.exitCode() != 0)
            return fail("make-board.sh failed: " + make.readAllStandardError());
        // No host serial device is ever opened.
        QFile ini(root() + "/etc/vorel/board.ini");
        // Append keeps make-board's entries and adds lines such as rs485=<root>/dev/absent-rs485.
        if (!ini.open(QIODevice::Append))
            return fail("board.ini");
        for (const char *line : {"rs232", "rs422", "rs485", "mcu"})
            ini.write(QStringLiteral("%1=%2/dev/absent-%1\n").arg(QLatin1String(line), root()).toUtf8());
        ini.close();
        m_apiPort = freeTcpPort();
        QFile web(root() + "/home/web.ini");
        if (!web.open(QIODevice::WriteOnly))
            return fail("web.ini");
        // For example, a port of 40123 gives "[web_config]\nport=40123\nminThreads=4\n", which is
        // kept for webIniWritten().
        m_webIni = QStringLiteral("[web_config]\nport=%1\nminThreads=4\n").arg(m_apiPort).toUtf8();
        web.write(m_webIni);
        web.close();
        // The seed runs after the board files exist and before the panel starts, so it can
        // overwrite or add to them.
        if (seed)
            seed(root());

        // Board commands must be the stand-ins: they only record their arguments.
        const QString standIns = sourceDir() + "/tools/boardsim/bin";
        for (const char *cmd : {"ifconfig", "route", "udhcpc", "killall", "sync", "reboot"}) {
            if (!QFileInfo(standIns + "/" + cmd).isExecutable())
                return fail(QStringLiteral("stand-in %1 missing").arg(QLatin1String(cmd)).toUtf8());
        }
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        penv.insert("PATH", standIns + ":" + penv.value("PATH"));
        penv.insert("VOREL_BOARD_ROOT", root());
        penv.insert("HOME", root() + "/oem");
        // The offscreen platform lets the widgets run without a display.
        penv.insert("QT_QPA_PLATFORM", "offscreen");
        m_panel.setProcessEnvironment(penv);
        m_panel.setWorkingDirectory(root());
        m_panel.setProcessChannelMode(QProcess::MergedChannels);
        // Standard output and error are merged into panel.log, whose tail log() returns.
        m_panel.setStandardOutputFile(root() + "/panel.log");
        m_panel.start(buildDir() + "/panel/VORELV2", QStringList());
        if (!m_panel.waitForStarted(10000))
            return fail("VORELV2 did not start");
        QElapsedTimer t;
        t.start();
        // Polls every 50 ms for up to 20 s, and stops early with the log tail if the panel exits.
        while (t.elapsed() < 20000) {
            if (m_panel.state() != QProcess::Running)
                return fail("VORELV2 ended: " + log());
            if (get("/GetVersion").status == 200)
                return true;
            QThread::msleep(50);
        }
        return fail("the panel API did not answer: " + log());
    }

    ~PanelBoard()
    {
        // The simulator is stopped first, while the panel is still running.
        stopProcess(m_camsim);
        stopProcess(m_panel);
    }

    // One VISCA-over-IP camera on camIp:52381 and the search responder on the board's search port.
    bool startCamsim(const QString &camIp)
    {
        m_camsim.setProcessChannelMode(QProcess::MergedChannels);
        m_camsim.start(buildDir() + "/tools/camsim/camsim",
                       {"--no-lines", "--udp", camIp + ":52381", "--search", QStringLiteral("127.0.0.1:%1").arg(m_searchPort),
                        "--log", framesLog()});
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (t.elapsed() < 10000) {
            // Output is gathered in 100 ms steps until "ready" appears, the process ends, or 10 s
            // pass.
            m_camsim.waitForReadyRead(100);
            out += m_camsim.readAll();
            if (out.contains("ready"))
                return true;
            if (m_camsim.state() != QProcess::Running)
                break;
        }
        return fail("camsim did not start: " + out);
    }

    QString framesLog() const { return root() + "/camsim-frames.jsonl"; }
    QByteArray log() const
    {
        QFile f(root() + "/panel.log");
        // Only the last 4000 bytes are kept, so failure messages stay short. The result is empty
        // when the log cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll().right(4000) : QByteArray();
    }
    QByteArray boardCommands() const
    {
        QFile f(root() + "/var/log/board-commands.log");
        // Returns the whole file, or an empty array when it cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    HttpReply get(const std::string &path) const { return request("GET", path, {}); }
    HttpReply post(const std::string &path, const std::string &body) const { return request("POST", path, body); }
    HttpReply request(const std::string &method, const std::string &path, const std::string &body) const
    {
        httplib::Client c("127.0.0.1", m_apiPort);
        c.set_read_timeout(30, 0);
        httplib::Result r = method == "POST" ? c.Post(path.c_str(), body, "application/json")
                            : method == "PUT" ? c.Put(path.c_str(), body, "application/json")
                                              : c.Get(path.c_str());
        // No result gives the default reply with status 0.
        if (!r)
            return {};
        return {r->status, QByteArray::fromStdString(r->body)};
    }

private:
    bool fail(const QByteArray &why)
    {
        m_error = QString::fromUtf8(why);
        return false;
    }
    static void stopProcess(QProcess &p)
    {
        // Asks the process to terminate and waits 5 s, then kills it and waits up to 2 s more.
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(2000);
        }
    }

    QTemporaryDir m_dir;
    QProcess m_panel;
    QProcess m_camsim;
    // Both ports stay 0 until start has run.
    int m_apiPort = 0;
    int m_searchPort = 0;
    QString m_error;
    QByteArray m_webIni;
};

// A loopback address of its own for this run's camera (port 52381 is fixed by the panel).
inline QString privateLoopbackAddress()
{
    // Builds an address in 127/8, which is all loopback on Linux: the second octet is 16 to 249,
    // the third 1 to 249 and the fourth 2 to 249, for example 127.42.7.100. This lets the fixed
    // port 52381 be bound without colliding with other runs.
    auto *g = QRandomGenerator::global();
    return QStringLiteral("127.%1.%2.%3").arg(g->bounded(16, 250)).arg(g->bounded(1, 250)).arg(g->bounded(2, 250));
}
