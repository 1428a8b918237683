#include "replyfilter.h"

#include <QString>

std::optional<QByteArray> serialInquiryReply(const QByteArray &read, int camAddr)
{
    const auto isReply = [camAddr](const QByteArray &d) {
        return d.size() >= 2 && uint8_t(d.at(1)) == 0x50 && (uint8_t(d.at(0)) >> 4) - 8 == camAddr;
    };
    if (read.size() <= 3)
        return std::nullopt;
    // A read that is itself a reply passes whole: value replies are 7 bytes
    // long and would lose their head otherwise. Any other read longer than five
    // bytes starts with the acknowledgement and completion of the command before.
    if (isReply(read))
        return read;
    if (read.size() > 5 && isReply(read.mid(5)))
        return read.mid(5);
    return std::nullopt;
}

std::optional<QByteArray> udpInquiryReply(const QByteArray &buffer)
{
    if (buffer.size() < 4)
        return std::nullopt;
    const QByteArray data = buffer.size() > 8 ? buffer.mid(8) : buffer;
    if (data.size() >= 2 && uint8_t(data.at(1)) == 0x50)
        return data;
    return std::nullopt;
}

QStringList searchAnswerAddresses(const QByteArray &buffer)
{
    static const QByteArray kStart("\x02MAC", 4);
    static const QByteArray kMarker("IPADR:");
    constexpr int kMaxAddressText = 20;
    QStringList out;
    const int start = buffer.indexOf(kStart);
    if (start < 0)
        return out;
    int i = start + kStart.size();
    while ((i = buffer.indexOf(kMarker, i)) >= 0) {
        const int from = i + kMarker.size();
        int end = buffer.indexOf(char(0xFF), from);
        if (end < 0)
            end = buffer.size();
        out << QString::fromLatin1(buffer.mid(from, qMin(end - from, kMaxAddressText)));
        i = end;
    }
    return out;
}
