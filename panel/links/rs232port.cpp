#include "rs232port.h"

#include "globals.h"
#include "replyfilter.h"

#include <QSerialPort>

RS232Port::RS232Port(int baud, QObject *parent) : QObject(parent), m_baudRate(baud) {}

RS232Port::~RS232Port() = default;

bool RS232Port::isOpen() const
{
    return m_port && m_port->isOpen();
}

void RS232Port::slot_rs232Init()
{
    // The port object is created here so that it belongs to the link thread.
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(RS232NAME);
    if (!m_port->open(QIODevice::ReadWrite))
        return;
    m_port->setBaudRate(m_baudRate);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    connect(m_port.get(), &QSerialPort::readyRead, this, &RS232Port::slot_rs232Rev);
}

void RS232Port::write(const char *data, int length)
{
    if (!isOpen() || length <= 0)
        return;
    m_port->write(data, length);
    m_port->flush();
}

void RS232Port::slot_uartWrite(char *buf, int length)
{
    write(buf, length);
}

void RS232Port::slot_uartWrite_1(uchar *buf, int length)
{
    write(reinterpret_cast<const char *>(buf), length);
}

void RS232Port::slot_writeFrame(QByteArray frame)
{
    write(frame.constData(), frame.size());
}

void RS232Port::slot_setBaudRate(int rate)
{
    m_baudRate = rate;
    if (m_port)
        m_port->setBaudRate(rate);
}

void RS232Port::slot_rs232Rev()
{
    // gCurrentCam and the status change only when the operator switches camera
    // or connects; a stale read here at worst lets one reply through or not.
    const CamDevice *cam = gCurrentCam;
    const int status = gCurrenConnectStatus.load();
    if (!cam || !m_port)
        return;
    if (status != CONNECT_CONNECTING && cam->info.uartType != 0)
        return;
    const QByteArray data = m_port->readAll();
    if (status != CONNECT_CONNECTING && status != CONNECT_CONNECTED)
        return;
    if (const auto reply = serialInquiryReply(data, cam->info.camAddr))
        emit signal_Rs232QuiryStateRev(*reply);
}
