// Controller core and camera operations, observed as frames at camsim.
#include "knobport.h"
#include "panelrig.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Sets the shared connection status that the controller checks before camera operations, to
// connected or idle. resetCase calls it with false, so every case starts idle, and cases that need
// frames call it with true.
void connected(bool on)
{
    gCurrenConnectStatus = on ? CONNECT_CONNECTED : CONNECT_IDLE;
}
}  // namespace

// Each case runs inside PanelRigTest's lifecycle. Before it, record 2 is the current VISCA-over-IP
// camera with fresh state, and the UI globals and system configuration are reset. After it, the
// controller's timers are stopped and camsim's log has gone quiet, so frames counted from
// camsim.count() belong to the case alone.
class TestController : public PanelRigTest
{
    Q_OBJECT
protected:
    // Runs last in init(), after the UI globals are reset, so model "Universal" on the "ip" link
    // is the camera class every case starts from. Cases that test other models or links set
    // cammodel or viscatype themselves.
    void resetCase() override
    {
        cammodel = QStringLiteral("Universal");
        viscatype = QStringLiteral("ip");
        connected(false);
    }

private slots:
    // Checks the four records the panel core creates at start: one protocol, serial line type and
    // one-based name per record.
    void defaultRecords()
    {
        QCOMPARE(gCamDeviceList.size(), 4);
        const int protocols[] = {PROTOCOL_VISCA_IP_SEQ, PROTOCOL_PELCO_D, PROTOCOL_VISCA_IP, PROTOCOL_VISCA};
        // Records 0 and 1 are on line type 0, and records 2 and 3 on line type 2. Record 2 keeps
        // line type 2 even though useIpCamera rewrites its protocol before each case.
        const int uarts[] = {0, 0, 2, 2};
        for (int i = 0; i < 4; ++i) {
            if (i != 2)  // record 2 is the rig's camera
                QCOMPARE(gCamDeviceList[i]->info.protocol, protocols[i]);
            QCOMPARE(gCamDeviceList[i]->info.uartType, uarts[i]);
            QCOMPARE(gCamDeviceList[i]->info.name, QStringLiteral("Cam %1").arg(i + 1));
        }
    }

    // Runs in three phases. While idle, none of the five moving operations sends a frame. Once
    // connected, nine calls give eight frames in call order. Under ONVIF, power and reset stay
    // silent, while reset under VISCA over IP sends one frame.
    void gatesOfMovingOperations()
    {
        // camsim.count() is the number of frames logged so far. waitPayloads(from, 0, 60) returns
        // every payload logged after it, so the empty list shows that nothing went out within the
        // 60 ms settle.
        int from = rig->camsim.count();
        gController->cam_power();
        gController->cam_flip();
        gController->cam_go_home();
        gController->cam_ctl_move(MOVE_LEFT);
        gController->cam_next_menu();
        QCOMPARE(rig->waitPayloads(from, 0, 60), QStringList{});

        connected(true);
        from = rig->camsim.count();
        gController->cam_power();  // first call after start switches off
        gController->cam_power();
        gController->cam_flip();   // first call switches on
        gController->cam_mute(1);
        gController->cam_freeze(0);
        gController->cam_reverse(1);
        gController->cam_go_home();
        gController->cam_ctl_move(Move_Direction(15));  // outside the table: nothing
        gController->cam_ctl_move(MOVE_FOCUS_STOP);
        // The move with direction 15 sends nothing, so nine calls give eight frames. The first two
        // frames differ, which shows that cam_power alternates between two commands.
        QCOMPARE(rig->waitPayloads(from, 8),
                 (QStringList{"8101040003ff", "8101040002ff", "8101046602ff", "8101047502ff", "8101046203ff",
                              "8101046102ff", "81010604ff", "8101040800ff"}));

        // Power and flip need a VISCA protocol; reset too.
        gCurrentProtocol = PROTOCOL_ONVIF;
        from = rig->camsim.count();
        gController->cam_power();
        gController->cam_reset();
        gCurrentProtocol = PROTOCOL_VISCA_IP;
        gController->cam_reset();
        // Both ONVIF calls came after `from` was taken, so a list holding only the VISCA reset
        // frame also shows that they sent nothing.
        QCOMPARE(rig->waitPayloads(from, 1), QStringList{"8101043f0300ff"});
    }

    // cam_autoWhiteBalance with true inverts state.awbAuto. From on it goes to off and sends one
    // frame. From off it goes to on and sends the same frame twice, at least 40 ms apart.
    void modeSwitches()
    {
        Cam_StateInfo &s = gCurrentCam->info.state;
        s.awbAuto = true;
        int from = rig->camsim.count();
        gController->cam_autoWhiteBalance(true, 2, 1);  // set: inverts to off, manual once
        QVERIFY(!s.awbAuto);
        QCOMPARE(rig->waitPayloads(from, 1), QStringList{"8101043505ff"});
        from = rig->camsim.count();
        gController->cam_autoWhiteBalance(true, 2, 1);  // clear: on, ATW twice 50 ms apart
        QVERIFY(s.awbAuto);
        QCOMPARE(rig->waitPayloads(from, 2), (QStringList{"8101043504ff", "8101043504ff"}));
        // Each WireFrame carries its arrival time in microseconds in `us`. The last two frames are
        // the two repeated sends, and the 40000 threshold allows 10 ms of the 50 ms gap for
        // arrival jitter.
        const QList<WireFrame> f = rig->camsim.frames();
        // 50 ms between the sends; arrival jitter may eat a little of it.
        QVERIFY2(f.last().us - f[f.size() - 2].us >= 40000, qPrintable(QString::number(f.last().us - f[f.size() - 2].us)));

        // cam_autoExposure and the white balance call with mode 5 only store state, so all five
        // frames come from the last three calls: one single frame, then two identical pairs.
        from = rig->camsim.count();
        gController->cam_autoExposure(true, 0);  // store only
        QVERIFY(s.aeAuto);
        gController->cam_autoWhiteBalance(true, 1, 5);  // mode above 4: stored, nothing sent
        gController->cam_BLC(true, 1);
        gController->cam_autoFocus(false, 1);
        gController->cam_autoBlackBalance(true, 1);
        QCOMPARE(rig->waitPayloads(from, 5),
                 (QStringList{"8101043302ff", "8101043803ff", "8101043803ff", "81017e014803ff", "81017e014803ff"}));
        // Under ONVIF, cam_autoBlackBalance(false, 1) leaves abbAuto true, as the previous call
        // set it. No frame check follows, so only the stored state is tested.
        gCurrentProtocol = PROTOCOL_ONVIF;
        gController->cam_autoBlackBalance(false, 1);  // VISCA only
        QVERIFY(s.abbAuto);
    }

    // Each row sets one state field to `start`, calls cam_img_adjust(cmd, step) once, and expects
    // `expected` plus the listed frames. Red gain 250 plus 10 stops at 255, and 5 minus 10 stops
    // at 0. An iris limit of 0 is replaced by 20, so 25 drops to 20. Values already at a limit
    // still send a frame, and the PTZ speed and focus step time rows change state only.
    void imageAdjust_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QStringList>("payloads");
        QTest::newRow("iris up, max 0 means 20") << int(CTL_IRIS_UP) << 1 << "irisLevel" << 25.0 << 20.0 << QStringList{"8101040b02ff"};
        QTest::newRow("rgain up 10 from 250") << int(CTL_RGAIN_UP) << 10 << "rGain" << 250.0 << 255.0 << QStringList{"8101040302ff0f0f00"};
        QTest::newRow("rgain down 10 from 5") << int(CTL_RGAIN_DOWN) << 10 << "rGain" << 5.0 << 0.0 << QStringList{"8101040303ff000000"};
        QTest::newRow("shutter down at 1 still sends") << int(CTL_SHUTTER_DOWN) << 1 << "shutterLevel" << 1.0 << 1.0 << QStringList{"8101040a03ff"};
        QTest::newRow("gain up max 15") << int(CTL_GAIN_UP) << 1 << "gainLevel" << 15.0 << 15.0 << QStringList{"8101040c02ff"};
        QTest::newRow("ptz speed up 4 sends nothing") << int(CTL_PTZ_SPEED_UP) << 4 << "ptzSpeed" << 0.5 << 0.7 << QStringList{};
        QTest::newRow("focus step time down min 0.1") << int(CTL_SPEED_ADJ_DOWN) << 1 << "focusStepTime" << 0.1 << 0.1 << QStringList{};
        // An id with no adjust rule, here CTL_HOME, leaves red gain at 110 and still produces one
        // frame.
        QTest::newRow("other id sent as is") << int(CTL_HOME) << 1 << "rGain" << 110.0 << 110.0 << QStringList{"81010604ff"};
    }
    void imageAdjust()
    {
        QFETCH(int, cmd);
        QFETCH(int, step);
        QFETCH(QString, field);
        QFETCH(double, start);
        QFETCH(double, expected);
        QFETCH(QStringList, payloads);
        Cam_StateInfo &s = gCurrentCam->info.state;
        // Reads back the field the row names. Any name not listed falls through to focusStepTime,
        // which the focus step time row relies on.
        auto get = [&]() -> double {
            if (field == QLatin1String("irisLevel")) return s.irisLevel;
            if (field == QLatin1String("rGain")) return s.rGain;
            if (field == QLatin1String("shutterLevel")) return s.shutterLevel;
            if (field == QLatin1String("gainLevel")) return s.gainLevel;
            if (field == QLatin1String("ptzSpeed")) return s.ptzSpeed;
            return s.focusStepTime;
        };
        // The iris row also zeroes irisMax, so the limit of 20 checked afterwards must have been
        // written by cam_img_adjust.
        if (field == QLatin1String("irisLevel")) { s.irisLevel = float(start); s.irisMax = 0; }
        else if (field == QLatin1String("rGain")) s.rGain = uint8_t(start);
        else if (field == QLatin1String("shutterLevel")) s.shutterLevel = float(start);
        else if (field == QLatin1String("gainLevel")) s.gainLevel = float(start);
        else if (field == QLatin1String("ptzSpeed")) s.ptzSpeed = float(start);
        else s.focusStepTime = float(start);
        const int from = rig->camsim.count();
        gController->cam_img_adjust(cmd, uchar(step));
        // The state fields are float and `expected` is double, so a value such as 0.7 is compared
        // within 1e-4 rather than exactly.
        QVERIFY2(qAbs(get() - expected) < 1e-4, qPrintable(QString::number(get())));
        if (field == QLatin1String("irisLevel"))
            QCOMPARE(s.irisMax, 20.0f);
        // Every row, including those that send nothing, leaves the command in lastAdjustCmd and
        // starts saveStepTimer.
        QCOMPARE(int(gController->lastAdjustCmd), cmd);
        QVERIFY(gController->saveStepTimer->isActive());
        // waitPayloads waits up to 3 s for payloads.size() frames and then 40 ms more, so a row
        // expecting an empty list fails if any frame arrives in those 40 ms.
        QCOMPARE(rig->waitPayloads(from, payloads.size()), payloads);
    }

    // A manual adjustment while an auto mode is on switches the mode off first. With auto exposure
    // on, two identical frames come before the gain frame, and gain moves from 3 to 4 with the
    // default step. With auto white balance on, one manual white balance frame comes before the
    // blue gain frame, of which only the prefix is checked.
    void imageAdjustSwitchesAutoOffFirst()
    {
        Cam_StateInfo &s = gCurrentCam->info.state;
        s.aeAuto = true;
        s.gainLevel = 3;
        int from = rig->camsim.count();
        gController->cam_img_adjust(CTL_GAIN_UP);
        QVERIFY(!s.aeAuto);
        QCOMPARE(s.gainLevel, 4.0f);
        QCOMPARE(rig->waitPayloads(from, 3), (QStringList{"8101043903ff", "8101043903ff", "8101040c02ff"}));
        s.awbAuto = true;
        from = rig->camsim.count();
        gController->cam_img_adjust(CTL_BGAIN_UP, 2);
        QVERIFY(!s.awbAuto);
        const QStringList got = rig->waitPayloads(from, 2);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0], QStringLiteral("8101043505ff"));
        QVERIFY2(got[1].startsWith(QLatin1String("8101040402ff0700")), qPrintable(got[1]));
    }

    // With auto exposure off, CTL_EXPCOMP_ON is refused as a whole: expCompOn stays false,
    // saveStepTimer does not start, and lastAdjustCmd keeps the 0 written just before. With auto
    // exposure on, one frame goes out.
    void expCompOnlyWithAutoExposure()
    {
        Cam_StateInfo &s = gCurrentCam->info.state;
        s.aeAuto = false;
        int from = rig->camsim.count();
        gController->lastAdjustCmd = 0;
        gController->cam_img_adjust(CTL_EXPCOMP_ON);
        QVERIFY(!s.expCompOn);
        QVERIFY(!gController->saveStepTimer->isActive());
        QCOMPARE(int(gController->lastAdjustCmd), 0);
        QCOMPARE(rig->waitPayloads(from, 0, 40), QStringList{});
        s.aeAuto = true;
        gController->cam_img_adjust(CTL_EXPCOMP_ON);
        QVERIFY(s.expCompOn);
        // `from` is still the count taken before the refused call, so exactly one frame here also
        // shows that the refused call sent none.
        QCOMPARE(rig->waitPayloads(from, 1), QStringList{"8101043e02ff"});
    }

    // A focusStepTime of 0.4 gives a 200 ms adjustStopTimer. Two identical frames are followed by
    // the focus move frame, then by the stop frame when the timer fires. After that, lastAdjustCmd
    // is back to 0.
    void focusMoveStopsAfterStepTime()
    {
        connected(true);
        gCurrentCam->info.state.focusStepTime = 0.4f;  // 200 ms
        const int from = rig->camsim.count();
        gController->cam_img_adjust(CTL_FOCUS_FAR);
        // QTRY_VERIFY keeps processing events until the timer is active or its default timeout
        // ends.
        QTRY_VERIFY(gController->adjustStopTimer->isActive());
        QCOMPARE(gController->adjustStopTimer->interval(), 200);
        // The 50 ms settle after the fourth frame shows that no further move or stop follows.
        const QStringList got = rig->waitPayloads(from, 4, 50);
        QCOMPARE(got, (QStringList{"8101043803ff", "8101043803ff", "8101040802ff", "8101040800ff"}));
        const QList<WireFrame> f = rig->camsim.frames();
        QVERIFY(f.last().us - f[f.size() - 2].us >= 150000);  // 200 ms timer, less arrival jitter
        QCOMPARE(int(gController->lastAdjustCmd), 0);
    }

    // cam_ctl_defaultset sends 19 frames in a fixed order. Only prefixes are compared, so the
    // carried values are not pinned, and the prefix 81010453 appears twice in a row.
    void defaultSetSendsWholeState()
    {
        const int from = rig->camsim.count();
        gController->cam_ctl_defaultset();
        const QStringList got = rig->waitPayloads(from, 19);
        const QStringList prefixes = {"8101043505", "81010449", "8101044f", "81010442", "81017e021003",
                                      "81010443", "81010444", "8101043903", "8101044b", "8101044a",
                                      "8101044c", "8101045b", "81010453", "81010453", "81017e0446",
                                      "81017e0445", "8101043803", "81010448", "81010447"};
        // Checking the size first keeps the loop from reading past either list.
        QCOMPARE(got.size(), prefixes.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(got[i].startsWith(prefixes[i]), qPrintable(QString::number(i) + ": " + got[i]));
    }

    // The camera model and gSystemConfig.osdMenuOn choose which frame each menu call sends, and
    // all five frames arrive in call order. The second part needs a connection: cam_next_menu
    // raises menuDepth from 0 to 1, starts camOsdWorkingTimer and sends two frames.
    void menuOperations()
    {
        int from = rig->camsim.count();
        gController->cam_enter_menu();  // Universal over ip: enter
        cammodel = QStringLiteral("QX71*");
        gController->cam_enter_menu();  // menu on
        gSystemConfig.osdMenuOn = 0;
        gController->cam_call_menu();   // VISCA with the flag clear: menu off
        gSystemConfig.osdMenuOn = 1;
        gController->cam_call_menu();
        gController->cam_back_menu(7);
        QCOMPARE(rig->waitPayloads(from, 5),
                 (QStringList{"81017e01020001ff", "8101060602ff", "8101060603ff", "8101060602ff", "8101060610ff"}));
        connected(true);
        // menuDepth is set to 0 first, so reading 1 afterwards shows exactly one step deeper.
        gController->menuDepth = 0;
        from = rig->camsim.count();
        gController->cam_next_menu();
        QCOMPARE(gController->menuDepth, 1);
        QTRY_VERIFY(gController->camOsdWorkingTimer->isActive());
        QCOMPARE(rig->waitPayloads(from, 2), (QStringList{"8101040b02ff", "8101060605ff"}));
    }

    // Each row gives the text typed for custom command 3, the bytes it must become and the text
    // written back. Lower-case hex comes back upper case. An odd length is padded with a 0 nibble,
    // so "81010" becomes bytes 81 01 00 and text "810100". A pair that is not hex, such as "zz",
    // becomes 00.
    void customCommands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("lower case") << "8101040b02ff" << QByteArray::fromHex("8101040b02ff") << "8101040B02FF";
        QTest::newRow("odd length") << "81010" << QByteArray::fromHex("81010100").left(2) + QByteArray(1, 0) << "810100";
        QTest::newRow("not hex") << "zz12" << QByteArray::fromHex("0012") << "0012";
    }
    // dev_updateCmdList(3) parses cmdString[3] into gCustomCommandList[3] and rewrites
    // cmdString[3] in its canonical form.
    void customCommands()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, rewritten);
        cmdString[3] = text;
        gController->dev_updateCmdList(3);
        QCOMPARE(gCustomCommandList[3], bytes);
        QCOMPARE(cmdString[3], rewritten);
        gController->dev_updateCmdList(6);  // outside the six: nothing
    }

    // cam_resolutionset picks its code from the resolution and framerate globals. The expected
    // payload is written with a space, which replaceInStrings removes. cam_baudrateset(3) is
    // checked only through the stored baudratenumber.
    void baudAndFormat()
    {
        resolution = QStringLiteral("1080p");
        framerate = QStringLiteral("59.94 fps");
        int from = rig->camsim.count();
        gController->cam_resolutionset();  // over IP: table T2, code 8
        QCOMPARE(rig->waitPayloads(from, 1), QStringList{"8101063500 08ff"}.replaceInStrings(" ", ""));
        gController->cam_baudrateset(3);
        QCOMPARE(baudratenumber, 3);
    }

    // Record 1 uses Pelco-D and connects without a reply. The status is CONNECTING at once,
    // groupCamId carries index 1, and CONNECTED plus one MenuSelID follow within 2 s. Indices are
    // clamped to 0..3, so -3 gives 0 and 99 gives 3. Record 2 connects to camsim and reads its
    // state back, with queryStep reaching at least 2. Against an unserved port the handshake
    // fails, and the auto exposure and auto focus flags are cleared.
    void connectHandshake()
    {
        QSignalSpy group(gController, &Controller::signal_controllerToKeyboard_groupCamId);
        QSignalSpy menuSel(gController, &Controller::signal_controller_MenuSelID);
        // Pelco: no reply needed.
        gController->connectDevice(1);
        QCOMPARE(gCurrenConnectStatus.load(), int(CONNECT_CONNECTING));
        QCOMPARE(group.at(0).at(0).toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(gCurrenConnectStatus.load(), int(CONNECT_CONNECTED), 2000);
        QCOMPARE(menuSel.count(), 1);
        // Index clamping.
        gController->connectDevice(-3);
        QCOMPARE(group.last().at(0).toInt(), 0);
        gController->connectDevice(99);
        QCOMPARE(group.last().at(0).toInt(), 3);
        // Stops the connect timers left by the clamped connects, so they do not act during the
        // record 2 handshake.
        rig->quiesce();
        // A VISCA-over-IP camera that answers: connected, state read back.
        gCurrentCam = rig->ipCam;
        gController->connectDevice(2);
        QTRY_COMPARE_WITH_TIMEOUT(gCurrenConnectStatus.load(), int(CONNECT_CONNECTED), 2000);
        QVERIFY(gPtzProtocol->queryStep() >= 2);
        // A camera that does not answer: failed, auto flags cleared.
        const quint16 port = rig->ipCam->info.port;
        // Nobody answers on this port, so the handshake gets no reply. The real port is restored
        // at the end, so later cases reach camsim again.
        rig->ipCam->info.port = freeUdpPort();
        rig->ipCam->info.state.aeAuto = rig->ipCam->info.state.afAuto = true;
        gController->connectDevice(2);
        QTRY_COMPARE_WITH_TIMEOUT(gCurrenConnectStatus.load(), int(CONNECT_FAILED), 2000);
        QVERIFY(!rig->ipCam->info.state.aeAuto && !rig->ipCam->info.state.afAuto);
        rig->ipCam->info.port = port;
    }

    // A connect while the status is already CONNECTING arms connectRestoreTimer for 3000 ms.
    // devConnectStatueRestore then acts on the status it finds: CONNECTED is left alone and the
    // timer stops, while CONNECTING becomes FAILED.
    void secondConnectWhileConnectingArmsRestore()
    {
        gCurrenConnectStatus = CONNECT_CONNECTING;
        gController->connectDevice(1);
        QTRY_VERIFY(gController->connectRestoreTimer->isActive());
        QCOMPARE(gController->connectRestoreTimer->interval(), 3000);
        rig->quiesce();
        // The restore only acts on a handshake still hanging.
        gCurrenConnectStatus = CONNECT_CONNECTED;
        gController->devConnectStatueRestore(20);
        QTRY_VERIFY(!gController->connectRestoreTimer->isActive());
        QCOMPARE(gCurrenConnectStatus.load(), int(CONNECT_CONNECTED));
        gCurrenConnectStatus = CONNECT_CONNECTING;
        gController->devConnectStatueRestore(20);
        QTRY_COMPARE(gCurrenConnectStatus.load(), int(CONNECT_FAILED));
    }

    // With nobody answering, each slot_CamStateQuiry call counts one short query cycle. Four calls
    // give no signal, the fifth emits signal_DeviceDisconnected and the sixth emits it again. A
    // call while not connected resets the count and stops stateQueryTimer, which cam_inquiry_start
    // had started, so the next connected call emits nothing.
    void stateQueryCountsShortCycles()
    {
        connected(true);
        rig->ipCam->info.port = freeUdpPort();  // nobody answers: every chain stays short
        QSignalSpy lost(gController, &Controller::signal_DeviceDisconnected);
        for (int i = 0; i < 4; ++i)
            gController->slot_CamStateQuiry();
        QCOMPARE(lost.count(), 0);
        gController->slot_CamStateQuiry();
        QCOMPARE(lost.count(), 1);
        gController->slot_CamStateQuiry();
        QCOMPARE(lost.count(), 2);
        connected(false);
        gController->cam_inquiry_start();
        gController->slot_CamStateQuiry();  // not connected: count reset, query stops
        QVERIFY(!gController->stateQueryTimer->isActive());
        connected(true);
        gController->slot_CamStateQuiry();
        QCOMPARE(lost.count(), 2);
        // Restores camsim's port so that later cases get answers.
        rig->ipCam->info.port = rig->camsim.udpPort();
    }

    // Starting from VISCA with status FAILED, searchDevice enters SEARCHING. A second call inside
    // the open window is ignored, as the single search request in camsim's log shows. When
    // signal_SearchCompleted arrives, protocol and status are back to their values from before the
    // search, and camsim's answer has left at least one entry in gSearchResultList.
    void searchWindow()
    {
        gCurrentProtocol = PROTOCOL_VISCA;
        gCurrenConnectStatus = CONNECT_FAILED;
        QSignalSpy done(gController, &Controller::signal_SearchCompleted);
        const int from = rig->camsim.count();
        gController->searchDevice(PROTOCOL_VISCA_IP);
        QCOMPARE(gCurrenConnectStatus.load(), int(CONNECT_SEARCHING));
        gController->searchDevice(PROTOCOL_VISCA_IP);  // ignored while the window is open
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 3000);
        QCOMPARE(gCurrentProtocol.load(), int(PROTOCOL_VISCA));
        QCOMPARE(gCurrenConnectStatus.load(), int(CONNECT_FAILED));
        // Counts the logged payloads that equal the search request.
        int searches = 0;
        for (const QString &h : rig->camsim.payloads(from))
            searches += h == QLatin1String("02454e513a6e6574776f726bff03") ? 1 : 0;
        QCOMPARE(searches, 1);
        QVERIFY(!gSearchResultList.isEmpty());
    }

    // Index 7 is outside the list and changes nothing. Index 0 replaces the record with a new
    // object under the default name, makes it the current camera and emits one camera save.
    // Renaming the old record first makes "Cam 1" proof that the record is new.
    void cameraDeleteReplacesRecord()
    {
        CamDevice *old = gCamDeviceList[0];
        old->info.name = QStringLiteral("changed");
        QSignalSpy saved(gController, &Controller::signal_file_sysCamConfigSave);
        gController->cameraDelete(7);
        QCOMPARE(gCamDeviceList[0], old);
        gController->cameraDelete(0);
        QVERIFY(gCamDeviceList[0] != old);
        QCOMPARE(gCurrentCam, gCamDeviceList[0]);
        QCOMPARE(gCamDeviceList[0]->info.name, QStringLiteral("Cam 1"));
        QCOMPARE(saved.count(), 1);
    }

    // Two save requests in a row give one system save and one camera save by the time the system
    // save is seen.
    void deferredSaveAndScreenLight()
    {
        QSignalSpy cam(gController, &Controller::signal_file_sysCamConfigSave);
        QSignalSpy sys(gController, &Controller::signal_file_sysConfigSave);
        gController->device_file_saveStepCtrl();
        gController->device_file_saveStepCtrl();
        QTRY_COMPARE(sys.count(), 1);
        QCOMPARE(cam.count(), 1);

        // board::path resolves the sysfs path under the board root. setUp created the backlight
        // folder in the rig's temporary root.
        const QString file = board::path(QStringLiteral("/sys/class/backlight/backlight/brightness"));
        // Removing the file first makes its later existence proof that this call wrote it.
        QFile::remove(file);
        gSystemConfig.backlight = 137;
        // A keyboard level of 999 is stored as 255.
        gController->device_keyboardLightCtrl(999);
        QCOMPARE(gController->keyboardLightLevel, 255);
        gController->device_screenLightCtrl(3);  // the level comes from the configuration
        QTRY_VERIFY(QFile::exists(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file holds 137, taken from gSystemConfig.backlight rather than from the argument 3,
        // and both pending flags are clear afterwards.
        QCOMPARE(f.readAll().trimmed(), QByteArray("137"));
        QVERIFY(!gController->screenLightPending && !gController->keyboardLightPending);
    }

    // callTrack relays a play only while connected and not already playing. The idle call and the
    // call with 3 are dropped, and gTraceState is left at 3. saveTrack relays only when
    // gTraceState is 1. gTraceState is set back to 0 at the end.
    void trackRelays()
    {
        QSignalSpy play(gController, &Controller::signal_controller_track_play);
        QSignalSpy save(gController, &Controller::signal_controller_track_save);
        gTraceState = 0;
        gController->slot_controller_callTrack(2);
        QCOMPARE(play.count(), 0);
        connected(true);
        gController->slot_controller_callTrack(2);
        gController->slot_controller_callTrack(3);  // already playing
        QCOMPARE(play.count(), 1);
        QCOMPARE(gTraceState, 3);
        gController->slot_controller_saveTrack();
        QCOMPARE(save.count(), 0);
        gTraceState = 1;
        gController->slot_controller_saveTrack();
        QCOMPARE(save.count(), 1);
        gTraceState = 0;
    }

    // Menu 6 with favourites 193, 208, 209 and selection 1 puts favourite 193, the shutter, on
    // knob 1. The MCU simulator's "up1 1" arrives as one detent up: shutterIndex goes from 6 to 7
    // and one frame reaches camsim. The 10 ms settle takes the first frame before the settle
    // re-send. The "version" command reaches the controller as signal_mcuRecVersion and is stored
    // in gMcuVersion.
    void knobFromMcuToCamera()
    {
        // The whole road: a frame on the MCU line, the link thread, the knob slot, the camera.
        menuid1 = 6;
        fav1ids = {193, 208, 209};
        fav1clickedid = 1;
        gCurrentCam->info.state.shutterIndex = 6;
        const int from = rig->camsim.count();
        QCOMPARE(rig->mcu.execute(QStringLiteral("up1 1")), QStringLiteral("ok up1 1"));
        QCOMPARE(rig->waitPayloads(from, 1, 10).value(0), QStringLiteral("8101044a00000007ff"));
        QCOMPARE(gCurrentCam->info.state.shutterIndex, 7);
        QSignalSpy version(gController, &Controller::signal_mcuRecVersion);
        rig->mcu.execute(QStringLiteral("version 1.5"));
        QTRY_COMPARE(version.count(), 1);
        QCOMPARE(gMcuVersion.get(), QStringLiteral("1.5"));
    }

    // The update path hands over a raw pointer and a length, and the buffer is zeroed straight
    // after the emit. The MCU simulator receiving the bytes from before the zeroing shows that the
    // frame is copied when the signal is emitted, not when it is delivered.
    void updateFrameCopiedAtHandOver()
    {
        QSignalSpy rx(&rig->mcu, &mcusim::McuSim::frameReceived);
        QByteArray buf = QByteArray::fromHex("5a080001800163dd");
        // Byte 6 is replaced with mcuCheckSum over bytes 0 to 5, and byte 7 keeps its value.
        buf[6] = char(mcuCheckSum(reinterpret_cast<const uchar *>(buf.constData()), 6));
        const QByteArray sent = buf;
        emit gController->signal_UpdateMcuUartSend(buf.data(), buf.size());
        buf.fill(0);  // the update code reuses its buffer at once
        QTRY_COMPARE(rx.count(), 1);
        QCOMPARE(rig->mcu.received().last().bytes, sent);
    }
};

// Runs the cases under a QCoreApplication without a GUI; the rig's timers and queued signals need
// its event loop.
QTEST_GUILESS_MAIN(TestController)
#include "tst_controller.moc"
