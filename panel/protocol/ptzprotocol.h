#pragma once
// The panel's one protocol object (gPtzProtocol). It turns command numbers into
// frames for the current camera and hands them to the link threads; it never
// touches a port. All of it runs on the UI thread.

#include "cmdtables.h"
#include "ctlcmd.h"
#include "posstate.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QThread;
class UdpPortObj;
class RS232Port;
class RS422Port;

// Scale of pan, tilt and zoom speeds. The controller owns the values; it either
// sets them here or installs a source that is asked before each frame is built.
struct SpeedFactors {
    float pan = 0.1f;
    float tilt = 0.1f;
    float zoom = 0.1f;
};

class PTZProtocol : public QObject
{
    Q_OBJECT
public:
    // withLinks = false builds the object without link threads (encoder tests):
    // frames are then only visible through the send signals.
    explicit PTZProtocol(QObject *parent = nullptr, bool withLinks = true);
    ~PTZProtocol() override;

    // Encode and send cmd for gCurrentCam in gCurrentProtocol.
    void ptzCtlCmd(CtlCmd cmd);
    void ptzCtlCmd(int cmd);

    // Encoders, one per protocol (dispatched by ptzCtlCmd).
    void visca_ctl(CtlCmd cmd);        // serial VISCA
    void visca_ip_ctl(CtlCmd cmd);     // VISCA over UDP, no sequence numbers
    void visca_sony_ctrl(CtlCmd cmd);  // VISCA over UDP with header and sequence number
    void pelco_d_ctl(CtlCmd cmd);
    void pelco_p_ctl(CtlCmd cmd);
    void onvif_ctl(CtlCmd cmd);

    // Inquiries, connection and search.
    void visca_inquiry(InquiryCmd n);
    void ptzConnectInquiry(int index);
    void ptzConnectInquiry();
    void ptzSearch(int protocol);
    void onvif_inquiry();
    QString ptzGetVideoStr();

    // Presets 0..100; only while connected.
    void ptzCallPreset(uint8_t n);
    void ptzSavePreset(uint8_t n);
    void ptzClearPreset(uint8_t n);

    // Sequence number of VISCA over IP.
    void sonyCmdCountFresh(bool send);
    void sonyCmdCountAdd();

    static uint8_t getCheckSum(const uchar *data, int n);
    static uint8_t getXorSum(const uchar *data, int n);

    // Speed factors used when move and zoom frames are built.
    void setSpeedFactors(const SpeedFactors &f) { m_factors = f; }
    void setSpeedFactorSource(std::function<SpeedFactors()> source) { m_factorSource = std::move(source); }
    SpeedFactors speedFactors() const { return m_factorSource ? m_factorSource() : m_factors; }

    // Read-outs of the protocol state.
    uint8_t panSpeedByte() const { return m_enc.panSpeedByte; }
    uint8_t tiltSpeedByte() const { return m_enc.tiltSpeedByte; }
    std::array<uint8_t, 4> seqNumber() const { return m_seqNumber; }
    uint32_t queryStep() const { return m_queryStep; }
    const PosState &pos() const { return m_pos; }
    int8_t ipFormatCode() const { return m_enc.ipFormatCode; }
    int32_t regFormatCode() const { return m_enc.regFormatCode; }
    QString videoStr() const { return m_videoStr; }
    const EncoderState &encoderState() const { return m_enc; }

    QThread *udpThread() const { return m_udpThread; }
    QThread *rs232Thread() const { return m_rs232Thread; }
    QThread *rs422Thread() const { return m_rs422Thread; }

signals:
    // The pointer of a send signal is valid only during the emission: every
    // receiver on another thread must copy the bytes first (the links do).
    void signal_ptzUdpSend(QString ipAddr, quint16 port, uchar *data, int length);
    void signal_ptzRS232Send(char *buf, int length);
    void signal_ptzRS232Send_1(uchar *buf, int length);
    void signal_ptzRS422Send(char *buf, int length);
    void signal_ptzRS422Send_1(QByteArray ba, int length);
    void signal_ptzRS422Send_2(uchar *buf, int length);
    void signal_setbaudrate(uint32_t rate);
    void signal_dev_onvifGetVideoStr();
    void signal_dev_onvifSearch();
    void signal_dev_onvifCmd(int cmd);
    void signal_dev_onvifConnect(QString ip, QString name, QString password);

public slots:
    void slot_dev_onvifGetVideoStr(QString str);
    void slot_ptzUdpCameraFind(QString port, QString clientIp);
    void slot_ptzUdpRev(QByteArray dataPack, quint16 port);
    void slot_ptzViscaInquiryRev(int queryStep, PosState pos);
    void slot_ptzViscaInquiryRev(QByteArray ba);
    void visca_webip_ctl(CtlCmd cmd, QString ipString);

private:
    EncodeContext currentContext() const;
    void sendFrame(const Frame &f);
    void sendUdp(const QString &ip, quint16 port, const QByteArray &bytes);
    void sendSerial(int uartType, const QByteArray &bytes);
    void sendSeqFrame(const Frame &f, bool advanceFirst, bool presetPause);
    void startInquiryChain();
    void storePreset(CtlCmd cmd, uint8_t n);
    void createLinks();

    EncoderState m_enc;
    std::array<uint8_t, 4> m_seqNumber{{0, 0, 0, 1}};
    QString m_videoStr;
    QThread *m_udpThread = nullptr;
    QThread *m_rs232Thread = nullptr;
    QThread *m_rs422Thread = nullptr;
    UdpPortObj *m_udp = nullptr;
    RS232Port *m_rs232 = nullptr;
    RS422Port *m_rs422 = nullptr;
    uint32_t m_queryStep = 0;
    PosState m_pos;
    SpeedFactors m_factors;
    std::function<SpeedFactors()> m_factorSource;
};
