#pragma once
// The MCU link: the UART to the microcontroller that scans the two push knobs
// and the keys. Frame assembly and decoding are plain functions (namespace
// mcu); knobPort owns the port on its own thread and reports through signals.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>

class QSerialPort;

// Sum of the first n bytes, modulo 256.
uchar mcuCheckSum(const uchar *data, int n);

namespace mcu {

// Frame: [0] start (5A towards the MCU, ignored from it), [1..2] total length L
// little-endian, [3] direction/command (00 from the MCU), payload, checksum of
// bytes 0..L-3, end byte DD.
constexpr uint8_t kStartByte = 0x5A;
constexpr uint8_t kEndByte = 0xDD;
constexpr int kMinFrameLength = 6;
// The MCU's own frames are 8..10 bytes; a longer length field is noise. Keeping
// the cap small bounds how long a false header can hold back real frames.
constexpr int kMaxFrameFromMcu = 64;
// Frames towards the MCU carry up to 1024 image bytes.
constexpr int kMaxImageChunk = 1024;

constexpr uint8_t kCmdFromMcu = 0x00;
constexpr uint8_t kCmdUpdateControl = 0x01;
constexpr uint8_t kCmdUpdateData = 0x81;

enum class FrameType : uint8_t { UpdateAck = 0x00, Input = 0x01, Version = 0x02 };

// Cuts MCU frames out of a byte stream. Never stalls on noise: whatever cannot
// start a frame (direction byte not 0, length outside 6..kMaxFrameFromMcu, bad
// end byte or checksum) is skipped up to the next plausible frame start.
class FrameAssembler
{
public:
    void append(const QByteArray &bytes) { m_buf.append(bytes); }
    // Next complete, verified frame, or an empty array when none is complete yet.
    QByteArray next();
    int buffered() const { return m_buf.size(); }
    void clear() { m_buf.clear(); }

private:
    QByteArray m_buf;
};

// True when frame holds a complete frame from the MCU with a valid length,
// end byte and checksum.
bool isValidFrame(const QByteArray &frame);

enum class EventKind {
    None,
    KnobUp1,
    KnobDown1,
    KnobUp2,
    KnobDown2,
    Enter1,
    Enter2,
    Version,    // value: version byte (high nibble major, low nibble minor)
    UpdateAck,  // value: acknowledgement code (1 = frame accepted)
};

struct Event {
    EventKind kind = EventKind::None;
    int value = 0;  // detents (at most 2) for knob turns
};

// Decodes one verified frame from the MCU.
Event decodeFrame(const QByteArray &frame);

// Builds a frame: start byte, length, command byte, payload, checksum, end byte.
// Used for the update frames towards the MCU and by the MCU simulator.
QByteArray buildFrame(uint8_t startByte, uint8_t cmd, const QByteArray &payload);

// Frames from the MCU, as the microcontroller sends them (start byte 00).
QByteArray inputFrame(uint8_t k1, uint8_t k2, uint8_t key);
QByteArray versionFrame(uint8_t v);
QByteArray ackFrame(uint8_t code);

// "1.5" for 0x15.
QString versionText(uint8_t v);

}  // namespace mcu

class knobPort : public QObject
{
    Q_OBJECT
public:
    explicit knobPort(int baud, QObject *parent = nullptr);
    ~knobPort() override;

    // Decodes one verified frame and emits the matching signal.
    void mcuUartDateHandle(const QByteArray &frame);

    // Whether the line is open (call on the link thread).
    bool isOpen() const;

signals:
    void signal_knobQuiryStateRev(QByteArray ba);
    void signal_knobrevup1(int step);
    void signal_knobrevdown1(int step);
    void signal_knobrevup2(int step);
    void signal_knobrevdown2(int step);
    void signal_knobreventer1();
    void signal_knobreventer2();
    void signal_mcuRecVersion();

public slots:
    void slot_setBaudRate(int rate);
    void slot_knobInit();
    void slot_knobRev();
    // Sends a frame to the MCU. The bytes are copied before anything else.
    void slot_UpdateMcuUartSend(char *buf, int length);
    void slot_UpdateMcuUartSendBytes(const QByteArray &frame);
    // Closes the line on the link thread (before the thread ends).
    void slot_knobClose();

private:
    void lineLost();

    QSerialPort *m_port = nullptr;
    int m_baud;
    mcu::FrameAssembler m_rx;
    QByteArray m_lastFrame;
};
