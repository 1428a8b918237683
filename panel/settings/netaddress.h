#pragma once
// Dotted IPv4 values as the network page and the network file hold them, and
// the knob arithmetic of the network page. Pure functions.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace netaddr {

using Octets = std::array<uint8_t, 4>;

// "%1.%2.%3.%4"
QString format(const Octets &o);
// The same with ">" in front of the octet at position 1..4 (the one knob 1 changes).
QString formatWithMarker(const Octets &o, int position);

// Reading a stored value: a part that is missing, not a number or outside
// 0..255 becomes 0 ("192.168.2" -> 192.168.2.0).
Octets parseLenient(const QString &text);
// Exactly four decimal numbers 0..255 separated by "."; anything else is refused.
std::optional<Octets> parseStrict(const QString &text);

// Knob 1 on an octet: byte wrap-around (255 + 1 -> 0, 0 - 1 -> 255).
uint8_t stepOctet(uint8_t value, int step);
// Knob 2 without edit mode: field focus 1..3 with wrap-around.
int stepFocus(int focus, int step);
// Knob 2 in edit mode: octet position 1..4 with wrap-around.
int stepPosition(int position, int step);

// The gateway the panel assumes for a DHCP address: the address up to its last "." plus ".1".
QString assumedGateway(const QString &address);

}  // namespace netaddr
