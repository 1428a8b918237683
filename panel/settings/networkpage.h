#pragma once
// The network page (page 24): its read-out widgets, the knob-driven redraws,
// the DHCP/static mode and how each is applied to the board's interface.
// Lives on the UI thread. The main window owns page switching and button 220;
// the controller's knob handlers change the octets and positions and emit the
// redraw codes 55..59, which the main window forwards to slot_revdata().

#include "netaddress.h"
#include "networkcommands.h"

#include <QObject>
#include <QString>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

class NetworkPage : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPage = 24;
    static constexpr int kClosedPage = 16;  // LinkTypePage
    static constexpr int kModeButtonId = 220;

    // Builds the widgets (networkelementcreate) as children of `parent`.
    explicit NetworkPage(QWidget *parent, QObject *owner = nullptr);

    // Widget of a screen position: 2..9 and 14..16; null for others.
    QWidget *widgetAt(int position) const;
    // Button 220 (a page button the main window builds).
    void setModeButton(QAbstractButton *button) { m_modeButton = button; }
    // Styles of button 220 in its two states.
    void setModeButtonStyles(const QString &selected, const QString &plain);

    QLineEdit *iplineedit() const { return m_fields[0]; }
    QLineEdit *netmasklineedit() const { return m_fields[1]; }
    QLineEdit *gatewaylineedit() const { return m_fields[2]; }
    QString interfaceName() const { return m_iface; }
    bool pollRunning() const;
    // Where the DHCP poll looks for the address (the host's interfaces by default).
    using AddressSource = std::function<std::optional<netcmd::InterfaceAddress>()>;
    void setAddressSource(AddressSource source) { m_addressSource = std::move(source); }

    // Click on the menu button "network": opens or closes the page; showPage(p)
    // must do pagechoose(p) and pageinit(p).
    void on_network_clicked(QAbstractButton *networkMenuButton, const std::function<void(int)> &showPage);
    // buttonstate(220): mode caption and style, field looks.
    void buttonstate220();
    // Button 220 pressed (handleButton(220)).
    void modeButtonClicked();
    // After the HTTP API changed the mode or the static values.
    void applyRemoteChange();

    void dhcp_init();
    void staticipset();

public slots:
    // Redraw codes 55..59; returns false for any other code.
    bool slot_revdata(int code);
    bool slot_net_dhcpInfoGet();

private:
    enum class Look { Normal, Focused, Editing };
    void setLook(int field, Look look);
    void fillStatic();
    void redrawField(int field);
    netaddr::Octets &octets(int field);
    int &position(int field);

    QString m_iface;
    QWidget *m_widgets[17] = {};
    QLineEdit *m_fields[3] = {};
    QAbstractButton *m_modeButton = nullptr;
    QString m_selectedStyle;
    QString m_plainStyle;
    AddressSource m_addressSource = &netcmd::currentAddress;
    QTimer *m_pollTimer = nullptr;
    bool m_busy = false;
    bool m_polling = false;
};
