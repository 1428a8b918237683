// Inquiry chain, camera search and the ONVIF hand-off of the protocol object.

#include "globals.h"
#include "ptzprotocol.h"

#include <optional>

void PosState::copyInto(Cam_StateInfo &s) const
{
    s.aeAuto = aeAuto;
    s.awbAuto = awbAuto;
    s.afAuto = afAuto;
    s.blcOn = blcOn;
    s.abbAuto = abbAuto;
    s.flag5 = flag5;
    s.irisLevel = irisLevel;
    s.gainLevel = gainLevel;
    s.bGain = bGain;
    s.rGain = rGain;
    s.zoomSpeed = zoomSpeed;
    s.ptzSpeed = ptzSpeed;
    s.shutterLevel = shutterLevel;
    s.value2CSeq = value2CSeq;
    s.saturation = saturation;
    s.value7E0446 = value7E0446;
    s.focusPosition = focusPosition;
    s.tiltSpeedLevel = tiltSpeedLevel;
    s.panSpeedLevel = panSpeedLevel;
}

// Compares all nineteen fields; the float fields are compared exactly.
bool PosState::operator==(const PosState &o) const
{
    return aeAuto == o.aeAuto && awbAuto == o.awbAuto && afAuto == o.afAuto && blcOn == o.blcOn
        && abbAuto == o.abbAuto && flag5 == o.flag5 && irisLevel == o.irisLevel
        && gainLevel == o.gainLevel && bGain == o.bGain && rGain == o.rGain
        && zoomSpeed == o.zoomSpeed && ptzSpeed == o.ptzSpeed && shutterLevel == o.shutterLevel
        && value2CSeq == o.value2CSeq && saturation == o.saturation
        && value7E0446 == o.value7E0446 && focusPosition == o.focusPosition
        && tiltSpeedLevel == o.tiltSpeedLevel && panSpeedLevel == o.panSpeedLevel;
}

// Builds the inquiry frame from a fresh context, the protocol and the current sequence number,
// then sends it. The count advances only for frames that use a number, and sonyCmdCountAdd may
// itself send a reset and wait at the wrap.
void PTZProtocol::visca_inquiry(InquiryCmd n)
{
    if (!gCurrentCam)
        return;
    const Frame f = encodeInquiry(m_enc, currentContext(), gCurrentProtocol.load(), n, m_seqNumber);
    sendFrame(f);
    if (f.advances)
        sonyCmdCountAdd();
}

// Replaces the step and the gathered values wholesale, so a caller can resume the chain at any
// step with its own values.
void PTZProtocol::slot_ptzViscaInquiryRev(int queryStep, PosState pos)
{
    m_queryStep = uint32_t(queryStep);
    m_pos = pos;
}

void PTZProtocol::slot_ptzViscaInquiryRev(QByteArray ba)
{
    // Count first: sending the next inquiry may wait (sequence wrap) and let
    // further replies in, which must see the advanced step.
    const uint32_t step = m_queryStep++;
    // Sets a flag from reply byte 2: true if that byte equals any listed value, else false.
    // Replies shorter than 3 bytes leave the flag unchanged. For example, with {0x00, 0x04} a byte
    // of 0x04 gives true.
    const auto mode = [&ba](bool &field, std::initializer_list<uint8_t> onValues) {
        if (ba.size() < 3)
            return;
        const uint8_t b = uint8_t(ba.at(2));
        field = false;
        for (uint8_t v : onValues)
            field = field || b == v;
    };
    // Joins the low nibbles of bytes 4 and 5 into one value and needs at least 6 bytes. For
    // example, 0x08 and 0x0C give 0x8C = 140.
    const auto number = [&ba]() -> std::optional<uint8_t> {
        if (ba.size() <= 5)
            return std::nullopt;
        return uint8_t(((uint8_t(ba.at(4)) & 0x0F) << 4) | (uint8_t(ba.at(5)) & 0x0F));
    };
    // Each step stores the answer to the inquiry sent before it and sends the next: focus, AE, WB,
    // R gain, B gain, BLC, shutter, iris, gain. Step 8 sends nothing and ends the chain. Any later
    // reply only raises the step.
    switch (step) {
    case 0:
        mode(m_pos.afAuto, {0x02});
        visca_inquiry(INQ_AE_MODE);
        break;
    case 1:
        mode(m_pos.aeAuto, {0x00});
        visca_inquiry(INQ_WB_MODE);
        break;
    case 2:
        mode(m_pos.awbAuto, {0x00, 0x04});
        visca_inquiry(INQ_RGAIN);
        break;
    case 3:
        if (const auto v = number())
            m_pos.rGain = *v;
        visca_inquiry(INQ_BGAIN);
        break;
    case 4:
        if (const auto v = number())
            m_pos.bGain = *v;
        visca_inquiry(INQ_BLC);
        break;
    case 5:
        mode(m_pos.blcOn, {0x02});
        visca_inquiry(INQ_SHUTTER);
        break;
    case 6:
        if (const auto v = number())
            m_pos.shutterLevel = *v;
        visca_inquiry(INQ_IRIS);
        break;
    case 7:
        if (const auto v = number())
            m_pos.irisLevel = *v;
        visca_inquiry(INQ_GAIN);
        break;
    case 8:
        if (const auto v = number())
            m_pos.gainLevel = *v;
        break;
    default:
        break;
    }
}

// Only the three VISCA variants and ONVIF start anything. Under Pelco no chain starts.
void PTZProtocol::startInquiryChain()
{
    const int protocol = gCurrentProtocol.load();
    if (protocol == PROTOCOL_VISCA || protocol == PROTOCOL_VISCA_IP || protocol == PROTOCOL_VISCA_IP_SEQ)
        visca_inquiry(INQ_FOCUS_MODE);
    else if (protocol == PROTOCOL_ONVIF)
        onvif_inquiry();
}

// Ignores an out-of-range index. It clears the chain state, makes the listed camera current and
// adopts its protocol. Under sequenced VISCA the count restarts locally, with no reset sent.
void PTZProtocol::ptzConnectInquiry(int index)
{
    if (index < 0 || index >= gCamDeviceList.size())
        return;
    m_queryStep = 0;
    m_pos = PosState();
    gCurrentCam = gCamDeviceList.at(index);
    gCurrentProtocol = gCurrentCam->info.protocol;
    if (gCurrentProtocol.load() == PROTOCOL_VISCA_IP_SEQ)
        sonyCmdCountFresh(false);
    startInquiryChain();
}

// Restarts the chain on the current camera, leaving the protocol and the count as they are.
void PTZProtocol::ptzConnectInquiry()
{
    if (!gCurrentCam)
        return;
    m_queryStep = 0;
    m_pos = PosState();
    startInquiryChain();
}

// Saves the previous protocol and status in the _old globals, then sends the search command
// through the chosen protocol's encoder. Answers arrive through slot_ptzUdpCameraFind while the
// status reads searching.
void PTZProtocol::ptzSearch(int protocol)
{
    gSearchResultList.clear();
    gCurrentProtocol_old = gCurrentProtocol.load();
    gCurrentProtocol = protocol;
    gCurrentProtocol_config = protocol;
    gCurrenConnectStatus_old = gCurrenConnectStatus.load();
    gCurrenConnectStatus = CONNECT_SEARCHING;
    ptzCtlCmd(CTL_IP_SEARCH);
}

void PTZProtocol::slot_ptzUdpCameraFind(QString port, QString clientIp)
{
    // The sender port plays no part in the result list.
    Q_UNUSED(port);
    // An answer without an address would show up as a blank camera entry.
    if (clientIp.isEmpty() || gSearchResultList.contains(clientIp))
        return;
    gSearchResultList.append(clientIp);
}

void PTZProtocol::onvif_ctl(CtlCmd cmd)
{
    if (!gCurrentCam)
        return;
    if (cmd == CTL_IP_SEARCH) {
        emit signal_dev_onvifSearch();
        return;
    }
    const int v = cmd;
    // Forwards command numbers 2 to 46, except 22, 23, 30, 31, 32 and 35, plus six listed extras.
    // Every other number is dropped.
    const bool moveOrImage = v >= 2 && v <= 46 && v != 22 && v != 23 && v != 30 && v != 31 && v != 32 && v != 35;
    const bool extra = v == 68 || v == 92 || v == 110 || v == 111 || v == 123 || v == 124;
    if (moveOrImage || extra)
        emit signal_dev_onvifCmd(v);
}

void PTZProtocol::onvif_inquiry()
{
    if (!gCurrentCam)
        return;
    emit signal_dev_onvifConnect(gCurrentCam->ipString, gCurrentCam->info.userName, gCurrentCam->info.password);
}

// Returns an empty string unless a current camera is connected. The answer counts only if
// slot_dev_onvifGetVideoStr delivers it within the 400 ms wait; otherwise the cleared, empty
// string is returned.
QString PTZProtocol::ptzGetVideoStr()
{
    if (gCurrenConnectStatus.load() != CONNECT_CONNECTED || !gCurrentCam)
        return QString();
    m_videoStr.clear();
    emit signal_dev_onvifGetVideoStr();
    soft_global_delay(400);
    return m_videoStr;
}

void PTZProtocol::slot_dev_onvifGetVideoStr(QString str)
{
    m_videoStr = str;
}
