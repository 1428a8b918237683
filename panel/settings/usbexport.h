#pragma once
// Export of the live settings to a USB drive: a plain tar of the live settings
// folder (members "./..."), built in the board's tmp/ and copied onto the drive
// as RCPConfigs.pk. Profiles are not part of it.

#include <QString>
#include <QWidget>

namespace usbexport {

// Writes the tar; false (and a log line) when it cannot.
bool writeSettingsArchive(const QString &tarPath);
// Copies in blocks of at most 1024 bytes with a modal progress window
// (parent: noticeBox, may be null). False when a file cannot be opened or written.
bool copyConfFile(const QString &from, const QString &to, QWidget *noticeBox = nullptr);
// Both steps to the board's tmp/RCPConfigs.tar and /mnt/udisk/RCPConfigs.pk.
bool exportToUsb(QWidget *noticeBox = nullptr);

}  // namespace usbexport
