#pragma once
// The RS-232 camera line. Lives on its own thread; reached only by queued calls.

#include <QByteArray>
#include <QObject>
#include <memory>

class QSerialPort;

class RS232Port : public QObject
{
    Q_OBJECT
public:
    explicit RS232Port(int baud = 9600, QObject *parent = nullptr);
    ~RS232Port() override;

    int baudRate() const { return m_baudRate; }
    bool isOpen() const;

signals:
    void signal_Rs232QuiryStateRev(QByteArray ba);

public slots:
    // Pointer forms: only for callers on the link thread; other threads hand
    // over a copy through slot_writeFrame.
    void slot_uartWrite(char *buf, int length);
    void slot_uartWrite_1(uchar *buf, int length);
    void slot_writeFrame(QByteArray frame);
    void slot_setBaudRate(int rate);
    void slot_rs232Init();
    void slot_rs232Rev();

private:
    void write(const char *data, int length);

    std::unique_ptr<QSerialPort> m_port;
    int m_baudRate;
};
