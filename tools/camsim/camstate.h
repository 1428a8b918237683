#pragma once
// One simulated camera: its state and how it answers VISCA payloads.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

struct CamState {
    bool power = true;
    uint8_t focusMode = 0x02;  // 02 auto, 03 manual
    uint8_t aeMode = 0x00;     // 00 full auto, 03 manual, ...
    uint8_t wbMode = 0x00;     // 00 auto, 01 indoor, 02 outdoor, 03 one push, 04 ATW, 05 manual
    bool blc = false;
    int rGain = 0x80;
    int bGain = 0x80;
    int shutter = 0x06;
    int iris = 0x0B;
    int gain = 0x00;
    int zoomPos = 0x0000;
    int focusPos = 0x1000;
    int lastPreset = -1;

    // "rgain=127", "focusmode=manual", ...; false for an unknown key or value.
    bool set(const QString &keyValue);
};

// Answers one VISCA payload (x y ... FF) sent to a camera whose reply address
// byte is replyAddr (0x90 for camera 1): acknowledgement and completion for a
// command, the value for an inquiry, a syntax error for anything else.
QList<QByteArray> answerVisca(CamState &s, const QByteArray &payload, uint8_t replyAddr);
