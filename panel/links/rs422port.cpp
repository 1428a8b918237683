/*
 * Drives two serial camera lines, one per uartType value, and sends each write to the line the
 * current camera selects. slot_rs422Init opens both lines at the stored baud rate and connects
 * both to the same read slot; a line that fails to open stays null. selectedLine reads gCurrentCam
 * on every call, so switching camera redirects later writes without reopening anything. Reads pass
 * through serialInquiryReply and are emitted only while a VISCA connection is being made.
 */
#include "rs422port.h"

#include "globals.h"
#include "replyfilter.h"

#include <QSerialPort>

RS422Port::RS422Port(int baud, QObject *parent) : QObject(parent), m_baudRate(uint32_t(baud)) {}

RS422Port::~RS422Port() = default;

std::unique_ptr<QSerialPort> RS422Port::openLine(const QString &device, uint32_t baud)
{
    auto p = std::make_unique<QSerialPort>();
    p->setPortName(device);
    // A device that cannot be opened gives null; the port settings are applied only to an opened
    // port.
    if (!p->open(QIODevice::ReadWrite))
        return nullptr;
    p->setBaudRate(qint32(baud));
    p->setDataBits(QSerialPort::Data8);
    p->setParity(QSerialPort::NoParity);
    p->setStopBits(QSerialPort::OneStop);
    p->setFlowControl(QSerialPort::NoFlowControl);
    return p;
}

void RS422Port::slot_rs422Init()
{
    // A line that does not open stays absent; frames for it are dropped.
    m_line1 = openLine(RS422NAME, m_baudRate);
    if (m_line1)
        connect(m_line1.get(), &QSerialPort::readyRead, this, &RS422Port::slot_rs422Rev);
    m_line2 = openLine(RS485NAME, m_baudRate);
    if (m_line2)
        connect(m_line2.get(), &QSerialPort::readyRead, this, &RS422Port::slot_rs422Rev);
}

QSerialPort *RS422Port::selectedLine() const
{
    const CamDevice *cam = gCurrentCam;
    if (!cam)
        return nullptr;
    // No current camera, or a uartType other than 1 or 2, gives null, and the caller drops the
    // frame.
    switch (cam->info.uartType) {
    case 1: return m_line1.get();
    case 2: return m_line2.get();
    default: return nullptr;
    }
}

void RS422Port::slot_uartWrite(char *buf, int length)
{
    if (QSerialPort *line = selectedLine(); line && length > 0) {
        line->write(buf, length);
        line->flush();
    }
}

void RS422Port::slot_uartWrite_1(QByteArray ba, int length)
{
    // The length is clipped to the array size, so length 20 with a 7-byte array writes 7 bytes.
    slot_uartWrite(ba.data(), qMin(length, ba.size()));
}

void RS422Port::slot_uartWrite_2(uchar *buf, int length)
{
    QSerialPort *line = selectedLine();
    if (!line || length <= 0)
        return;
    // Replies left unread while connected would be taken for the answer to this frame.
    line->clear(QSerialPort::AllDirections);
    line->write(reinterpret_cast<const char *>(buf), length);
    line->flush();
}

void RS422Port::slot_writeFrameFlushed(QByteArray frame)
{
    slot_uartWrite_2(reinterpret_cast<uchar *>(frame.data()), frame.size());
}

void RS422Port::slot_setBaudRate(uint32_t rate)
{
    m_baudRate = rate;
    if (m_line2)
        m_line2->setBaudRate(qint32(rate));
}

void RS422Port::slot_rs422Rev()
{
    // Outside VISCA connecting, the bytes stay unread in the port buffer; slot_uartWrite_2 clears
    // them before its next write.
    if (gCurrenConnectStatus.load() != CONNECT_CONNECTING || gCurrentProtocol.load() != PROTOCOL_VISCA)
        return;
    const CamDevice *cam = gCurrentCam;
    QSerialPort *line = selectedLine();
    if (!cam || !line)
        return;
    // The read comes from the selected line, whichever line raised readyRead.
    if (const auto reply = serialInquiryReply(line->readAll(), cam->info.camAddr))
        emit signal_Rs422QuiryStateRev(*reply);
}
