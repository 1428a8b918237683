/*
 * Builds and drives the network settings page: three read-only address fields with captions, icons
 * and hints, held in a 17-slot table that widgetAt serves by position. Knob codes reaching
 * slot_revdata edit the static ip, netmask and gateway in gSystemConfig. The page saves these to
 * the settings file and applies them with netcmd. With DHCP on, a timer created on the first
 * dhcp_init polls for the leased address every 200 ms. Opening or closing the menu, toggling DHCP
 * and a remote change all end in saving the settings and reapplying the mode; m_busy and m_polling
 * guard against re-entry.
 */
#include "networkpage.h"

#include "board.h"
#include "globals.h"
#include "networkcommands.h"
#include "settingsfiles.h"
#include "uiglobals.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTimer>

Q_LOGGING_CATEGORY(lcNetworkPage, "vorel.network.page")

namespace {
constexpr char kFieldNormal[] =
    "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ; font-size:18px ; ";
constexpr char kFieldFocused[] =
    "border:2px solid rgb(255, 140, 0) ;color :white ; font-weight: bold ; font-size:18px ; ";
constexpr char kFieldEditing[] =
    "border:2px solid rgb(255, 140, 0) ;color :rgb(255, 140, 0) ; font-weight: bold ; font-size:18px ; ";
constexpr char kFieldLabel[] = "color:white; border: none;  font-weight: bold ;font-size:16px ;";
constexpr char kHint[] =
    "color:white; border: none; qproperty-alignment: 'AlignCenter'; font-weight: bold ;font-size:14px;";
constexpr char kModeSelected[] =
    "border:2px solid rgb(200, 200, 200) ;color :black ; font-weight: bold ;font-size:16px ; "
    "background-color:rgb(255,140,0); border-radius:10%; ";
constexpr char kModePlain[] =
    "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%; background-color:black;";
constexpr char kMenuOpen[] =
    "border:2px solid rgb(200, 200, 200) ; border-radius:18%; color :black; text-align:left; "
    "background-color:white;font-weight: bold ;font-size:16px ;";
constexpr char kMenuClosed[] =
    "border:2px solid rgb(200, 200, 200) ; border-radius:18%; color :white; text-align:left; "
    "background-color:black;font-weight: bold ;font-size:16px ;";
constexpr int kPollPeriodMs = 200;
}  // namespace

// The labels and fields are parented to parent, and the page object itself to owner. Both
// mode-button styles start as the constants until setModeButtonStyles replaces them.
NetworkPage::NetworkPage(QWidget *parent, QObject *owner)
    : QObject(owner), m_iface(board::config().interface),
      m_selectedStyle(QLatin1String(kModeSelected)), m_plainStyle(QLatin1String(kModePlain))
{
    auto label = [parent](const QString &text, const char *style) {
        auto *l = new QLabel(text, parent);
        l->setStyleSheet(QLatin1String(style));
        return l;
    };
    auto icon = [parent](const QString &image, int w, int h) {
        auto *l = new QLabel(parent);
        const QPixmap pm(board::path(image));
        if (!pm.isNull())
            l->setPixmap(pm.scaled(w, h));
        l->setStyleSheet(QStringLiteral("border: none;"));
        return l;
    };
    // Slot layout: captions at 2, 4 and 6, fields at 3, 5 and 7, icons at 8 and 9, hints at 14 to
    // 16.
    m_widgets[2] = label(QStringLiteral("IP"), kFieldLabel);
    m_widgets[4] = label(QStringLiteral("Netmask"), kFieldLabel);
    m_widgets[6] = label(QStringLiteral("Gateway"), kFieldLabel);
    for (int f = 0; f < 3; ++f) {
        m_fields[f] = new QLineEdit(parent);
        m_fields[f]->setFocusPolicy(Qt::NoFocus);
        m_fields[f]->setReadOnly(true);
        m_fields[f]->setStyleSheet(QLatin1String(kFieldNormal));
        m_widgets[3 + 2 * f] = m_fields[f];
    }
    m_widgets[8] = icon(QStringLiteral("/opt/UI/-04.png"), 38, 31);
    m_widgets[9] = icon(QStringLiteral("/opt/UI/-03.png"), 31, 38);
    m_widgets[14] = label(QStringLiteral("Change character"), kHint);
    m_widgets[14]->setGeometry(10, 180, 161, 21);
    m_widgets[15] = label(QStringLiteral("Up/Down/Right/Left"), kHint);
    m_widgets[15]->setGeometry(270, 180, 161, 21);
    m_widgets[16] = label(QStringLiteral("Push to select to edit or exit"), kHint);
    m_widgets[16]->setGeometry(270, 180, 181, 21);
    // The fields show the stored static addresses from the start.
    fillStatic();
}

QWidget *NetworkPage::widgetAt(int position) const
{
    // Positions outside 0..16 give null.
    return position >= 0 && position < 17 ? m_widgets[position] : nullptr;
}

void NetworkPage::setModeButtonStyles(const QString &selected, const QString &plain)
{
    m_selectedStyle = selected;
    m_plainStyle = plain;
}

bool NetworkPage::pollRunning() const
{
    // False until the first dhcp_init has created the timer, and false whenever the timer is
    // stopped.
    return m_pollTimer && m_pollTimer->isActive();
}

// Field 2 is the netmask, 3 the gateway, and 1 or any other value the IP. The result is a
// reference into gSystemConfig, so knob edits change the config directly.
netaddr::Octets &NetworkPage::octets(int field)
{
    switch (field) {
    case 2:
        return gSystemConfig.netMask;
    case 3:
        return gSystemConfig.gateWay;
    default:
        return gSystemConfig.ipAddr;
    }
}

// Same field numbering as octets, giving each field's marker position.
int &NetworkPage::position(int field)
{
    switch (field) {
    case 2:
        return netmaskposition;
    case 3:
        return gatewayposition;
    default:
        return ipposition;
    }
}

void NetworkPage::setLook(int field, Look look)
{
    const char *s = look == Look::Normal ? kFieldNormal : look == Look::Focused ? kFieldFocused : kFieldEditing;
    // Fields are numbered 1..3, mapping to m_fields 0..2, with no range check.
    m_fields[field - 1]->setStyleSheet(QLatin1String(s));
}

void NetworkPage::fillStatic()
{
    for (int f = 1; f <= 3; ++f)
        m_fields[f - 1]->setText(netaddr::format(octets(f)));
}

void NetworkPage::redrawField(int field)
{
    m_fields[field - 1]->setText(netaddr::formatWithMarker(octets(field), position(field)));
}

void NetworkPage::on_network_clicked(QAbstractButton *networkMenuButton, const std::function<void(int)> &showPage)
{
    // Each call toggles the menu. Opening shows kPage with field 1 focused and edit mode off;
    // closing shows kClosedPage.
    networksetflag = !networksetflag;
    if (networksetflag) {
        if (networkMenuButton)
            networkMenuButton->setStyleSheet(QLatin1String(kMenuOpen));
        if (showPage)
            showPage(kPage);
        if (!gSystemConfig.dhcpEnable)
            fillStatic();  // with DHCP on the fields keep what the poll showed last
        networkfocus = 1;
        networksetting = false;
        buttonstate220();
        return;
    }
    if (networkMenuButton)
        networkMenuButton->setStyleSheet(QLatin1String(kMenuClosed));
    if (showPage)
        showPage(kClosedPage);
    if (!gSystemConfig.dhcpEnable) {
        fillStatic();
        // Saving comes first; staticipset then reads the addresses back from the field texts that
        // fillStatic just wrote.
        settings::networkdatasave();
        staticipset();
    }
}

void NetworkPage::buttonstate220()
{
    const bool dhcp = gSystemConfig.dhcpEnable;
    if (m_modeButton) {
        m_modeButton->setText(dhcp ? QStringLiteral("DHCP ON") : QStringLiteral("DHCP OFF"));
        m_modeButton->setStyleSheet(dhcp ? m_selectedStyle : m_plainStyle);
    }
    for (int f = 1; f <= 3; ++f)
        setLook(f, !dhcp && f == 1 ? Look::Focused : Look::Normal);
}

// Codes 55..57 redraw field 1..3 with its marker (55 - 54 = 1), 58 restyles around networkfocus,
// and 59 enters or leaves editing as networksetting says. Any other code returns false and is left
// to the caller.
bool NetworkPage::slot_revdata(int code)
{
    switch (code) {
    case 55:
    case 56:
    case 57:
        redrawField(code - 54);
        return true;
    case 58:
        for (int f = 1; f <= 3; ++f)
            setLook(f, f == networkfocus ? Look::Focused : Look::Normal);
        return true;
    case 59: {
        // A focus outside 1..3 falls back to field 1.
        const int f = networkfocus >= 1 && networkfocus <= 3 ? networkfocus : 1;
        if (networksetting) {
            setLook(f, Look::Editing);
            // Entering edit mode always puts the marker on the first octet.
            position(f) = 1;
            redrawField(f);
        } else {
            setLook(f, Look::Focused);
            m_fields[f - 1]->setText(netaddr::format(octets(f)));
            settings::networkdatasave();
            // Leaving edit mode shows the plain address, saves it and applies the fields as they
            // now read.
            staticipset();
        }
        return true;
    }
    default:
        return false;
    }
}

void NetworkPage::modeButtonClicked()
{
    soft_global_delay(200);
    // The poll is stopped and m_busy cleared before the mode flips, so dhcp_init applies the new
    // mode rather than returning early.
    if (m_pollTimer)
        m_pollTimer->stop();
    m_busy = false;
    // dhcpEnable is always stored as 0 or 1.
    gSystemConfig.dhcpEnable = gSystemConfig.dhcpEnable ? 0 : 1;
    buttonstate220();
    networkfocus = 1;
    networksetting = false;
    settings::networkdatasave();
    dhcp_init();
}

// Same tail as modeButtonClicked, for a mode changed elsewhere: save, apply the mode, then redraw
// the button.
void NetworkPage::applyRemoteChange()
{
    networkfocus = 1;
    networksetting = false;
    settings::networkdatasave();
    dhcp_init();
    buttonstate220();
}

void NetworkPage::dhcp_init()
{
    // The timer is created once, on first use; UniqueConnection stops a second connect from adding
    // a second poll per tick.
    if (!m_pollTimer) {
        m_pollTimer = new QTimer(this);
        m_pollTimer->setInterval(kPollPeriodMs);
        connect(m_pollTimer, &QTimer::timeout, this, &NetworkPage::slot_net_dhcpInfoGet, Qt::UniqueConnection);
    }
    // While the static path has m_busy set, a nested call does nothing.
    if (m_busy)
        return;
    if (gSystemConfig.dhcpEnable) {
        // The DHCP client is started twice, and the poll then waits for the address.
        netcmd::startDhcpClient(m_iface);
        netcmd::startDhcpClient(m_iface);
        netcmd::syncDisks();
        soft_global_delay(200);
        m_pollTimer->start();
        m_busy = false;
        return;
    }
    // Static mode stops every DHCP client first, then applies and shows the stored static
    // addresses.
    netcmd::killDhcpClients();
    m_busy = true;
    netcmd::applyStatic(m_iface, gSystemConfig.ipAddr, gSystemConfig.netMask, gSystemConfig.gateWay);
    fillStatic();
    m_busy = false;
}

void NetworkPage::staticipset()
{
    // The fields only ever hold what this page wrote; anything else is refused
    // rather than turned into an address that could cut the board off.
    const auto ip = netaddr::parseStrict(m_fields[0]->text());
    const auto mask = netaddr::parseStrict(m_fields[1]->text());
    const auto gw = netaddr::parseStrict(m_fields[2]->text());
    if (!ip || !mask || !gw) {
        qCWarning(lcNetworkPage) << "static settings refused, not dotted addresses:" << m_fields[0]->text()
                                 << m_fields[1]->text() << m_fields[2]->text();
        return;
    }
    // The parsed values are written back to gSystemConfig before they are applied.
    gSystemConfig.ipAddr = *ip;
    gSystemConfig.netMask = *mask;
    gSystemConfig.gateWay = *gw;
    netcmd::applyStatic(m_iface, *ip, *mask, *gw);
}

bool NetworkPage::slot_net_dhcpInfoGet()
{
    // A tick that arrives while a poll is still running returns false at once.
    if (m_polling)
        return false;
    m_polling = true;
    // Without an address source, every poll counts as no address found.
    const auto found = m_addressSource ? m_addressSource() : std::nullopt;
    bool ok = false;
    // With no address, the fields show zeros, the DHCP copies are cleared and the client is
    // restarted; the timer keeps running, so the next tick polls again.
    if (!found || found->address == QLatin1String("0.0.0.0")) {
        const QString zero = QStringLiteral("0.0.0.0");
        for (QLineEdit *f : m_fields)
            f->setText(zero);
        gSystemConfig.dhcpIpAddr = gSystemConfig.dhcpNetMask = gSystemConfig.dhcpGateWay = netaddr::Octets{{0, 0, 0, 0}};
        netcmd::killDhcpClients();
        netcmd::startDhcpClient(m_iface);
        netcmd::startDhcpClient(m_iface);
        netcmd::syncDisks();
        soft_global_delay(200);
    } else {
        const QString gateway = netaddr::assumedGateway(found->address);
        m_fields[0]->setText(found->address);
        m_fields[1]->setText(found->netmask);
        m_fields[2]->setText(gateway);
        gSystemConfig.dhcpIpAddr = netaddr::parseLenient(found->address);
        gSystemConfig.dhcpNetMask = netaddr::parseLenient(found->netmask);
        gSystemConfig.dhcpGateWay = netaddr::parseLenient(gateway);
        // Stopping the timer on success keeps the fields on these values until the mode is applied
        // again.
        if (m_pollTimer)
            m_pollTimer->stop();
        ok = true;
    }
    m_polling = false;
    return ok;
}
