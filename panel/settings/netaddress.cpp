/*
 * Implements the dotted IPv4 helpers: formatting, two parsers built on one octet check, and
 * wrap-around stepping for the knobs. octet accepts one to three ASCII digits worth at most 255,
 * so signs, spaces and "1000" are refused. parseLenient trims each part and falls back to 0, while
 * parseStrict takes parts untrimmed and needs exactly four.
 */
#include "netaddress.h"

#include <QStringList>

namespace netaddr {

namespace {
int wrap(int value, int lo, int hi)
{
    // The second modulo corrects the negative remainders of C++ %; wrap(-1, 0, 255) gives -1 % 256
    // = -1, then (-1 + 256) % 256 = 255.
    const int span = hi - lo + 1;
    return lo + (((value - lo) % span) + span) % span;
}

std::optional<uint8_t> octet(const QString &part)
{
    if (part.isEmpty() || part.size() > 3)
        return std::nullopt;
    for (QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int v = part.toInt();
    if (v > 255)
        return std::nullopt;
    return static_cast<uint8_t>(v);
}
}  // namespace

QString format(const Octets &o)
{
    return QStringLiteral("%1.%2.%3.%4").arg(o[0]).arg(o[1]).arg(o[2]).arg(o[3]);
}

QString formatWithMarker(const Octets &o, int position)
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << (i + 1 == position ? QStringLiteral(">") : QString()) + QString::number(o[i]);
    return parts.join(QLatin1Char('.'));
}

Octets parseLenient(const QString &text)
{
    Octets o{{0, 0, 0, 0}};
    const QStringList parts = text.split(QLatin1Char('.'));
    // Parts beyond the fourth are ignored, so "1.2.3.4.5" reads as 1.2.3.4.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        o[i] = octet(parts[i].trimmed()).value_or(0);
    return o;
}

std::optional<Octets> parseStrict(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    Octets o;
    for (int i = 0; i < 4; ++i) {
        const auto v = octet(parts[i]);
        if (!v)
            return std::nullopt;
        o[i] = *v;
    }
    return o;
}

uint8_t stepOctet(uint8_t value, int step)
{
    return static_cast<uint8_t>(wrap(int(value) + step, 0, 255));
}

int stepFocus(int focus, int step)
{
    return wrap(focus + step, 1, 3);
}

int stepPosition(int position, int step)
{
    return wrap(position + step, 1, 4);
}

QString assumedGateway(const QString &address)
{
    const int dot = address.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? address : address.left(dot)) + QStringLiteral(".1");
}

}  // namespace netaddr
