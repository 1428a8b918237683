#pragma once
// The two RS-422/485 camera lines. Lives on its own thread; reached only by queued calls.

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <memory>

class QSerialPort;

class RS422Port : public QObject
{
    Q_OBJECT
public:
    explicit RS422Port(int baud = 9600, QObject *parent = nullptr);
    ~RS422Port() override;

    uint32_t baudRate() const { return m_baudRate; }

signals:
    void signal_Rs422QuiryStateRev(QByteArray ba);

public slots:
    void slot_uartWrite(char *buf, int length);
    void slot_uartWrite_1(QByteArray ba, int length);
    void slot_uartWrite_2(uchar *buf, int length);
    // Copy-carrying form of slot_uartWrite_2 for callers on other threads.
    void slot_writeFrameFlushed(QByteArray frame);
    void slot_setBaudRate(uint32_t rate);
    void slot_rs422Init();
    void slot_rs422Rev();

private:
    QSerialPort *selectedLine() const;
    static std::unique_ptr<QSerialPort> openLine(const QString &device, uint32_t baud);

    std::unique_ptr<QSerialPort> m_line1;  // RS422NAME, uartType 1
    std::unique_ptr<QSerialPort> m_line2;  // RS485NAME, uartType 2
    uint32_t m_baudRate;
};
