#pragma once
// Splits the byte stream of a serial camera line into frames: VISCA (8x .. FF),
// Pelco-D (FF + 6), Pelco-P (A0 + 7), auxiliary frames (44 2A + 7). Bytes that
// fit none of them come out as one "raw" frame.

#include <QByteArray>
#include <QList>

struct SerialFrame {
    enum Kind { Visca, PelcoD, PelcoP, Aux, Raw };
    Kind kind = Raw;
    QByteArray bytes;
    bool checksumOk = true;
};

class SerialFramer
{
public:
    // Frames completed by these bytes; an incomplete frame waits for more.
    QList<SerialFrame> feed(const QByteArray &data);
    // Everything still buffered, as one raw frame (after a quiet line).
    QList<SerialFrame> flush();
    bool pending() const { return !m_buf.isEmpty(); }

private:
    QByteArray m_buf;
    QByteArray m_raw;
};
