/*
 * Implements the protocol object. It can create three link objects (UDP, RS-232 and RS-422), each
 * on its own thread, and connects to them through adapters that copy the sent bytes. ptzCtlCmd
 * dispatches a command by gCurrentProtocol to an encoder fed by a currentContext snapshot, and
 * sendFrame routes the returned Frame to a serial line, the RS-422 link, the camera's UDP address
 * or the search address. The sequenced VISCA path also keeps a four-byte sequence number, advanced
 * around each send and reset at the wrap. Presets and the web video-format command reuse the same
 * path.
 */
#include "ptzprotocol.h"

#include "board.h"
#include "globals.h"
#include "rs232port.h"
#include "rs422port.h"
#include "udpportobj.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

Q_LOGGING_CATEGORY(lcProtocol, "vorel.protocol")

namespace {

constexpr quint16 kWebVideoFormatPort = 52381;

}  // namespace

PTZProtocol::PTZProtocol(QObject *parent, bool withLinks) : QObject(parent)
{
    // These registrations let queued connections carry PosState and the uint32_t of
    // signal_setbaudrate.
    qRegisterMetaType<uint32_t>("uint32_t");
    qRegisterMetaType<PosState>("PosState");
    if (withLinks)
        createLinks();
}

// Waiting for each thread to finish lets the deleteLater calls queued on finished run before the
// QThread children are destroyed with this object.
PTZProtocol::~PTZProtocol()
{
    // The link objects are deleted on their own threads when those finish.
    for (QThread *t : {m_udpThread, m_rs232Thread, m_rs422Thread}) {
        if (t) {
            t->quit();
            t->wait();
        }
    }
}

void PTZProtocol::createLinks()
{
    // Every frame pointer handed to a link points into tables the UI thread keeps
    // changing: the adapters below copy the bytes during the emission and queue
    // the copy to the link thread.
    m_udpThread = new QThread(this);
    // The link object has no parent, as moveToThread requires; it is deleted through deleteLater
    // when its thread finishes.
    m_udp = new UdpPortObj(board::config().udpPort);
    m_udp->moveToThread(m_udpThread);
    // The socket is created by the init slot, which runs on the UDP thread and so belongs to it.
    connect(m_udpThread, &QThread::started, m_udp, &UdpPortObj::slot_udpSocketConnectInit);
    connect(m_udpThread, &QThread::finished, m_udp, &QObject::deleteLater);
    UdpPortObj *udp = m_udp;
    // A direct connection runs the adapter inside the emit, while the pointer is still valid. Only
    // the copy crosses to the link thread.
    connect(this, &PTZProtocol::signal_ptzUdpSend, this,
            [udp](QString ip, quint16 port, uchar *data, int length) {
                const QByteArray copy(reinterpret_cast<const char *>(data), length);
                QMetaObject::invokeMethod(
                    udp, [udp, ip, port, copy]() { udp->slot_sendDatagram(ip, port, copy); },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    // These signals come from the link thread and are delivered queued to this object's thread.
    connect(m_udp, &UdpPortObj::signal_udpConnectSearchingState, this, &PTZProtocol::slot_ptzUdpCameraFind);
    connect(m_udp, &UdpPortObj::signal_udpSocketRev, this, &PTZProtocol::slot_ptzUdpRev);
    connect(m_udp, &UdpPortObj::signal_udpQuiryStateRev, this,
            qOverload<QByteArray>(&PTZProtocol::slot_ptzViscaInquiryRev));

    m_rs232Thread = new QThread(this);
    // Both serial links start at 9600 baud.
    m_rs232 = new RS232Port(9600);
    m_rs232->moveToThread(m_rs232Thread);
    m_rs422Thread = new QThread(this);
    m_rs422 = new RS422Port(9600);
    m_rs422->moveToThread(m_rs422Thread);

    RS232Port *rs232 = m_rs232;
    RS422Port *rs422 = m_rs422;
    auto toRs232 = [rs232](const char *data, int length) {
        const QByteArray copy(data, length);
        QMetaObject::invokeMethod(rs232, [rs232, copy]() { rs232->slot_writeFrame(copy); }, Qt::QueuedConnection);
    };
    auto toRs422 = [rs422](const char *data, int length, bool flushFirst) {
        const QByteArray copy(data, length);
        QMetaObject::invokeMethod(
            rs422,
            [rs422, copy, flushFirst]() {
                if (flushFirst)
                    rs422->slot_writeFrameFlushed(copy);
                else
                    rs422->slot_uartWrite_1(copy, copy.size());
            },
            Qt::QueuedConnection);
    };
    connect(m_rs232Thread, &QThread::started, m_rs232, &RS232Port::slot_rs232Init);
    connect(m_rs232Thread, &QThread::finished, m_rs232, &QObject::deleteLater);
    connect(this, &PTZProtocol::signal_ptzRS232Send, this,
            [toRs232](char *buf, int length) { toRs232(buf, length); }, Qt::DirectConnection);
    connect(this, &PTZProtocol::signal_ptzRS232Send_1, this,
            [toRs232](uchar *buf, int length) { toRs232(reinterpret_cast<const char *>(buf), length); },
            Qt::DirectConnection);
    connect(m_rs232, &RS232Port::signal_Rs232QuiryStateRev, this,
            qOverload<QByteArray>(&PTZProtocol::slot_ptzViscaInquiryRev));

    connect(m_rs422Thread, &QThread::started, m_rs422, &RS422Port::slot_rs422Init);
    connect(m_rs422Thread, &QThread::finished, m_rs422, &QObject::deleteLater);
    connect(this, &PTZProtocol::signal_ptzRS422Send, this,
            [toRs422](char *buf, int length) { toRs422(buf, length, false); }, Qt::DirectConnection);
    // This signal already carries its bytes by value, so it connects straight to the link's slot
    // and is queued across threads.
    connect(this, &PTZProtocol::signal_ptzRS422Send_1, m_rs422, &RS422Port::slot_uartWrite_1);
    connect(this, &PTZProtocol::signal_ptzRS422Send_2, this,
            [toRs422](uchar *buf, int length) { toRs422(reinterpret_cast<const char *>(buf), length, true); },
            Qt::DirectConnection);
    connect(this, &PTZProtocol::signal_setbaudrate, m_rs422, &RS422Port::slot_setBaudRate);
    connect(m_rs422, &RS422Port::signal_Rs422QuiryStateRev, this,
            qOverload<QByteArray>(&PTZProtocol::slot_ptzViscaInquiryRev));

    // The threads start only after every connection exists, so their init slots run fully wired.
    m_udpThread->start();
    m_rs232Thread->start();
    m_rs422Thread->start();
}

EncodeContext PTZProtocol::currentContext() const
{
    // Without a current camera, the camera fields keep EncodeContext's defaults, such as address 1
    // and port 52381.
    EncodeContext c;
    const CamDevice *cam = gCurrentCam;
    if (cam) {
        c.camAddr = cam->info.camAddr;
        c.uartType = cam->info.uartType;
        c.ipString = cam->ipString;
        c.port = cam->info.port;
        c.presetNumber = cam->presetNumber;
        c.state = cam->info.state;
    }
    // An installed source is asked on every call; otherwise the stored factors are used.
    const SpeedFactors f = speedFactors();
    c.panSpeedFactor = f.pan;
    c.tiltSpeedFactor = f.tilt;
    c.zoomSpeedFactor = f.zoom;
    c.cammodel = cammodel;
    c.resolution = resolution;
    c.framerate = framerate;
    c.baudratenumber = baudratenumber;
    for (size_t i = 0; i < c.custom.size(); ++i)
        c.custom[i] = gCustomCommandList[i];
    return c;
}

void PTZProtocol::sendUdp(const QString &ip, quint16 port, const QByteArray &bytes)
{
    // The local copy gives a mutable buffer whose pointer stays valid through the emission.
    QByteArray b = bytes;
    emit signal_ptzUdpSend(ip, port, reinterpret_cast<uchar *>(b.data()), b.size());
}

void PTZProtocol::sendSerial(int uartType, const QByteArray &bytes)
{
    QByteArray b = bytes;
    // uartType 0 selects RS-232. Any other value selects the RS-422 path, which is written with a
    // flush first.
    if (uartType == 0)
        emit signal_ptzRS232Send_1(reinterpret_cast<uchar *>(b.data()), b.size());
    else
        emit signal_ptzRS422Send_2(reinterpret_cast<uchar *>(b.data()), b.size());
}

void PTZProtocol::sendFrame(const Frame &f)
{
    const CamDevice *cam = gCurrentCam;
    // Serial and UDP frames need a current camera and are dropped without one. RS-422 and search
    // frames are sent regardless.
    switch (f.route) {
    case Route::None:
        return;
    case Route::Serial:
        if (cam)
            sendSerial(cam->info.uartType, f.bytes);
        return;
    case Route::Rs422: {
        QByteArray b = f.bytes;
        emit signal_ptzRS422Send_2(reinterpret_cast<uchar *>(b.data()), b.size());
        return;
    }
    case Route::Udp:
        if (cam)
            sendUdp(cam->ipString, cam->info.port, f.bytes);
        return;
    case Route::Search:
        sendUdp(board::config().searchAddress, board::config().searchPort, f.bytes);
        return;
    }
}

void PTZProtocol::ptzCtlCmd(CtlCmd cmd)
{
    ptzCtlCmd(int(cmd));
}

void PTZProtocol::ptzCtlCmd(int cmd)
{
    // Without a current camera, or for a number outside 0 to kCtlCmdCount-1, nothing happens. An
    // unknown protocol also sends nothing.
    if (!gCurrentCam || cmd < 0 || cmd >= kCtlCmdCount)
        return;
    const CtlCmd c = static_cast<CtlCmd>(cmd);
    switch (gCurrentProtocol.load()) {
    case PROTOCOL_PELCO_D: pelco_d_ctl(c); break;
    case PROTOCOL_PELCO_P: pelco_p_ctl(c); break;
    case PROTOCOL_VISCA: visca_ctl(c); break;
    case PROTOCOL_VISCA_IP: visca_ip_ctl(c); break;
    case PROTOCOL_ONVIF: onvif_ctl(c); break;
    case PROTOCOL_VISCA_IP_SEQ: visca_sony_ctrl(c); break;
    default: break;
    }
}

void PTZProtocol::visca_ctl(CtlCmd cmd)
{
    if (gCurrentCam)
        sendFrame(encodeViscaSerial(m_enc, currentContext(), cmd));
}

void PTZProtocol::visca_ip_ctl(CtlCmd cmd)
{
    if (gCurrentCam)
        sendFrame(encodeViscaIp(m_enc, currentContext(), cmd));
}

void PTZProtocol::visca_sony_ctrl(CtlCmd cmd)
{
    if (!gCurrentCam)
        return;
    // The reset is handled here and not by the encoder: the count restarts and the reset row is
    // sent.
    if (cmd == CTL_IP_SEQ_RESET) {
        // The reset message restarts the camera's count, so ours restarts with it.
        sonyCmdCountFresh(true);
        return;
    }
    const Frame f = encodeViscaSeq(m_enc, currentContext(), cmd, m_seqNumber);
    if (f.route == Route::None)
        return;
    // The encoder decides whether the number advances before or after the send. Preset frames wait
    // 50 ms first.
    if (f.advances && f.advanceFirst)
        sonyCmdCountAdd();
    if (f.presetPause)
        soft_global_delay(50);
    sendFrame(f);
    if (f.advances && !f.advanceFirst)
        sonyCmdCountAdd();
}

void PTZProtocol::pelco_d_ctl(CtlCmd cmd)
{
    if (gCurrentCam)
        sendFrame(encodePelcoD(m_enc, currentContext(), cmd));
}

void PTZProtocol::pelco_p_ctl(CtlCmd cmd)
{
    if (gCurrentCam)
        sendFrame(encodePelcoP(m_enc, currentContext(), cmd));
}

void PTZProtocol::sonyCmdCountAdd()
{
    // Only the last byte counts. When it reaches 125 (for example, 124 plus 1), the count restarts
    // at 0,0,0,1 and the reset row is sent.
    m_seqNumber[3] = uint8_t(m_seqNumber[3] + 1);
    if (m_seqNumber[3] >= 125) {
        sonyCmdCountFresh(true);
        // Give the camera time to take the reset before the next numbered frame.
        soft_global_delay(50);
    }
}

void PTZProtocol::sonyCmdCountFresh(bool send)
{
    // The count restarts with 1 in the last byte. With send set and a current camera, the reset
    // row, at its stored length, goes to that camera's address and port.
    m_seqNumber = {{0, 0, 0, 1}};
    if (send && gCurrentCam) {
        const Row &r = m_enc.t.ViscaIP_CmdSet[CTL_IP_SEQ_RESET];
        sendUdp(gCurrentCam->ipString, gCurrentCam->info.port,
                QByteArray(reinterpret_cast<const char *>(r.data()), m_enc.t.ViscaIP_CmdLen[CTL_IP_SEQ_RESET]));
    }
}

uint8_t PTZProtocol::getCheckSum(const uchar *data, int n)
{
    return PTZChecksum::sum(data, n);
}

uint8_t PTZProtocol::getXorSum(const uchar *data, int n)
{
    return PTZChecksum::xorSum(data, n);
}

void PTZProtocol::ptzCallPreset(uint8_t n)
{
    // The camera's presetAllowed decides which numbers pass. The number is stored on the camera so
    // the encoder writes it into the call frame.
    if (!gCurrentCam || !gCurrentCam->presetAllowed(n))
        return;
    gCurrentCam->presetNumber = n;
    ptzCtlCmd(CTL_PRESET_CALL);
}

void PTZProtocol::storePreset(CtlCmd cmd, uint8_t n)
{
    // The sequenced encoder waits before sending and lets events run: the
    // state goes with the camera the preset was sent to, even if the operator
    // switched camera meanwhile.
    const QPointer<CamDevice> cam = gCurrentCam;
    if (!cam || !cam->presetAllowed(n))
        return;
    cam->presetNumber = n;
    ptzCtlCmd(cmd);
    if (cam)
        cam->storePresetState(n);
}

void PTZProtocol::ptzSavePreset(uint8_t n)
{
    storePreset(CTL_PRESET_SAVE, n);
}

void PTZProtocol::ptzClearPreset(uint8_t n)
{
    storePreset(CTL_PRESET_CLEAR, n);
}

void PTZProtocol::visca_webip_ctl(CtlCmd cmd, QString ipString)
{
    // Only the video-format command is handled. The frame is sent to the given address on port
    // 52381, whatever its route and whether or not a camera is current.
    if (cmd != CTL_VIDEO_FORMAT_IP)
        return;
    const Frame f = encodeWebVideoFormat(m_enc, webcammodel, webresolution, webframerate);
    sendUdp(ipString, kWebVideoFormatPort, f.bytes);
}

// Data delivered by signal_udpSocketRev is ignored.
void PTZProtocol::slot_ptzUdpRev(QByteArray, quint16) {}
