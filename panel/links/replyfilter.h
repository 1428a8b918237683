#pragma once
// Reply filters of the camera links, as pure functions.

#include <QByteArray>
#include <QStringList>
#include <optional>

// Serial lines: a VISCA reply (y0 50 ...) from the given camera address, either
// the whole read or what follows its first five bytes. Connection status is
// checked by the caller.
std::optional<QByteArray> serialInquiryReply(const QByteArray &read, int camAddr);

// UDP while connecting/connected: drops the 8-byte VISCA-over-IP header of a
// longer buffer and keeps a y0 50 reply. Buffers under 4 bytes are the caller's
// to keep.
std::optional<QByteArray> udpInquiryReply(const QByteArray &buffer);

// Camera IP texts of every search answer in the buffer, in order.
QStringList searchAnswerAddresses(const QByteArray &buffer);
