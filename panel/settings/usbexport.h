#pragma once
// Export of the live settings to a USB drive: a plain tar of the live settings
// folder (members "./..."), built in the board's tmp/ and copied onto the drive
// as RCPConfigs.pk. Profiles are not part of it.

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The notice box of the export: a text and an "OK" that closes it.
class UsbNoticeBox : public QWidget
{
    Q_OBJECT
public:
    explicit UsbNoticeBox(QWidget *parent = nullptr);
    QLabel *label() const { return m_label; }
    QPushButton *okButton() const { return m_ok; }

private:
    QLabel *m_label = nullptr;
    QPushButton *m_ok = nullptr;
};

namespace usbexport {

// Writes the tar; false (and a log line) when it cannot.
bool writeSettingsArchive(const QString &tarPath);
// Copies in blocks of at most 1024 bytes with a modal progress window
// (parent: noticeBox, may be null). False when a file cannot be opened or written.
bool copyConfFile(const QString &from, const QString &to, QWidget *noticeBox = nullptr);
// Both steps to the board's tmp/RCPConfigs.tar and /mnt/udisk/RCPConfigs.pk.
bool exportToUsb(QWidget *noticeBox = nullptr);

enum class SaveResult {
    NoDrive,      // no /mnt/udisk/ folder: nothing shown
    NotInserted,  // the folder is empty: "not recognized" notice
    Saved,
    Failed,
};
// Button 215: shows the box, exports when a drive is there, unmounts it and
// puts the outcome into the box. The caller sets USBsave on Saved.
SaveResult saveConfigToUsb(UsbNoticeBox *box);

}  // namespace usbexport
