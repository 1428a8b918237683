// Knob turns and pushes through the controller, observed as frames at camsim.
#include "knobparams.h"
#include "panelrig.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Describes one knob scenario. Model and link go into cammodel and viscatype, `menu` is the page,
// `selection` the position on it and `ped` the pedestal flag. The defaults, page 6 with selection
// 1, select the favourite named by `fav`.
struct Setup {
    QString model, link;
    int menu = 6;
    int selection = 1;
    int fav = 0;  // favourite id put first in the knob's favourite list
    bool ped = false;
};

// Writes a scenario into the UI globals for one knob. A nonzero favourite becomes the first of
// that knob's three favourites, followed by 208 and 209, which map to no parameter. The selection
// goes into that knob's clicked id for the page.
void apply(const Setup &s, int knobNo)
{
    cammodel = s.model;
    viscatype = s.link;
    pedflag = s.ped;
    menuid1 = s.menu;
    if (s.fav)
        (knobNo == 1 ? fav1ids : fav2ids) = {s.fav, 208, 209};
    // Indexed by page minus one. Page 4 has no selection, and its null row makes apply skip it, as
    // it skips pages outside 1..6.
    int *sel[][2] = {{&wb1clickedid, &wb2clickedid},  {&exp1clickedid, &exp2clickedid},
                     {&zf1clickedid, &zf2clickedid},  {nullptr, nullptr},
                     {&adv1clickedid, &adv2clickedid}, {&fav1clickedid, &fav2clickedid}};
    if (s.menu >= 1 && s.menu <= 6 && sel[s.menu - 1][0])
        *sel[s.menu - 1][knobNo - 1] = s.selection;
}

// Looks up the parameter a knob turn reaches: from the current page's clicked id, through
// pageParam, then resolve for the current camera class. The cases read and write the value through
// this parameter's spec.
knob::Param paramOf(int knobNo)
{
    const int sel = menuid1 == 6 ? (knobNo == 1 ? fav1clickedid : fav2clickedid)
                    : menuid1 == 1 ? (knobNo == 1 ? wb1clickedid : wb2clickedid)
                    : menuid1 == 2 ? (knobNo == 1 ? exp1clickedid : exp2clickedid)
                                   : (knobNo == 1 ? zf1clickedid : zf2clickedid);
    return knob::resolve(knob::pageParam(menuid1, knobNo, sel, pedflag, knobNo == 1 ? fav1ids : fav2ids).param,
                         knob::CamClass::current());
}

// Calls the controller's turn slot for the knob and direction, passing all detents in one call.
void turn(int knobNo, bool up, int detents)
{
    Controller *c = gController;
    if (knobNo == 1)
        up ? c->slot_knobup1(detents) : c->slot_knobdown1(detents);
    else
        up ? c->slot_knobup2(detents) : c->slot_knobdown2(detents);
}

// Matches each frame against its prefix, so a row pins only as much of a payload as it lists.
bool matchAll(const QStringList &got, const QStringList &wantPrefixes)
{
    // On a loaded machine the first frames can reach camsim after the settle
    // re-send (200 ms after the last detent) was already sent: that re-send is the
    // same sequence once more, and nothing else may follow.
    if (got.size() == 2 * wantPrefixes.size() && !wantPrefixes.isEmpty())
        return matchAll(got.mid(0, wantPrefixes.size()), wantPrefixes)
            && matchAll(got.mid(wantPrefixes.size()), wantPrefixes);
    // Apart from the doubled case the frame count must match exactly, so an extra frame fails.
    if (got.size() != wantPrefixes.size())
        return false;
    for (int i = 0; i < got.size(); ++i)
        if (!got[i].startsWith(wantPrefixes[i]))
            return false;
    return true;
}

// Sent ahead of the red and blue gain changes in these rows; modeSwitches sees the same frame when
// auto white balance is switched off.
const QString WB_MANUAL = QStringLiteral("8101043505ff");
}  // namespace

// Registers Setup with the meta-type system, so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Setup)

class TestKnobs : public PanelRigTest
{
    Q_OBJECT
protected:
    // Clears every modal flag, so that turns and pushes reach the parameter pages unless a case
    // sets a flag. Also clears the pedestal and network editing flags.
    void resetCase() override
    {
        poweroffflag = setlockpinflag = matrixflag = campresetflag = savefileflag = networksetflag = false;
        networksetting = pedflag = false;
    }

private slots:
    // Each row gives a scenario, a knob, a direction and detents, the value before the turn and
    // after it, the read-out id expected on signal_datasend, and the frame prefixes. Limits depend
    // on model and link: saturation on Universal over ip stops at 15, QX71* on RS-485 reaches 20,
    // and QX620-06X on RS-485 stops at 14. A turn at a limit still sends the frame with the limit
    // value.
    void turnParameters_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("knobNo");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("detents");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("expected");
        QTest::addColumn<int>("readout");
        QTest::addColumn<QStringList>("payloads");
        const QString U = QStringLiteral("Universal"), Q71 = QStringLiteral("QX71*"), Q82 = QStringLiteral("QX82*/92*"),
                      Q606 = QStringLiteral("QX620-06X"), Q61018 = QStringLiteral("QX610-18X"),
                      Q610e = QStringLiteral("QX610e"), IP = QStringLiteral("ip"), R485 = QStringLiteral("485");
        // `fav` selects a favourite id on page 6, while `page` selects a position on a named page
        // with no favourite.
        auto fav = [](QString m, QString l, int f) { return Setup{m, l, 6, 1, f, false}; };
        auto page = [](QString m, QString l, int menu, int sel, bool ped = false) {
            return Setup{m, l, menu, sel, 0, ped};
        };
        // Saturation
        QTest::newRow("sat ip 14 +3 stops 15") << fav(U, IP, 191) << 1 << true << 3 << 14.0 << 15.0 << 14 << QStringList{"810104490000000fff"};
        QTest::newRow("sat ip at 15 sends again") << fav(U, IP, 191) << 1 << true << 1 << 15.0 << 15.0 << 14 << QStringList{"810104490000000fff"};
        QTest::newRow("sat QX71 serial up max 20") << fav(Q71, R485, 191) << 1 << true << 2 << 19.0 << 20.0 << 14 << QStringList{"81010449"};
        QTest::newRow("sat QX82 A1 command") << fav(Q82, IP, 191) << 2 << true << 1 << 3.0 << 4.0 << 14 << QStringList{"810104a100000004ff"};
        QTest::newRow("sat serial max 14") << fav(Q606, R485, 191) << 1 << true << 1 << 14.0 << 14.0 << 14 << QStringList{"81010449"};
        QTest::newRow("sat down min 0") << fav(U, IP, 191) << 1 << false << 2 << 1.0 << 0.0 << 14 << QStringList{"8101044900000000ff"};
        QTest::newRow("hue ip 15") << fav(U, IP, 192) << 1 << true << 2 << 14.0 << 15.0 << 15 << QStringList{"8101044f0000000fff"};
        QTest::newRow("hue serial 14") << fav(U, R485, 192) << 1 << true << 2 << 13.0 << 14.0 << 15 << QStringList{"8101044f"};
        // Red / Blue, gain and pedestal
        QTest::newRow("red ip Universal 128") << page(U, IP, 1, 0) << 1 << true << 2 << 127.0 << 128.0 << 21 << QStringList{WB_MANUAL, "8101044300000800ff"};
        QTest::newRow("red ip QX82 255") << page(Q82, IP, 2, 0) << 1 << true << 2 << 254.0 << 255.0 << 21 << QStringList{WB_MANUAL, "8101044300000f0fff"};
        // Two detents from 200 give 202, still under the 255 limit.
        QTest::newRow("red serial 255") << page(U, R485, 5, 0) << 1 << true << 2 << 200.0 << 202.0 << 21 << QStringList{WB_MANUAL, "8101044300000c0aff"};
        QTest::newRow("blue down 0") << page(U, IP, 1, 0) << 2 << false << 2 << 1.0 << 0.0 << 22 << QStringList{WB_MANUAL, "8101044400000000ff"};
        // With the pedestal flag, the red knob changes red pedestal, and no white balance frame
        // goes first.
        QTest::newRow("red pedestal 31") << page(U, IP, 1, 0, true) << 1 << true << 2 << 30.0 << 31.0 << 21 << QStringList{"81017e0146030eff"};
        QTest::newRow("blue pedestal -31") << page(U, IP, 3, 0, true) << 2 << false << 2 << -30.0 << -31.0 << 22 << QStringList{"81017e0145"};
        // Exposure
        QTest::newRow("ae 485 QX71 step 1.5") << fav(Q71, R485, 195) << 1 << true << 1 << 0.0 << 1.5 << 40 << QStringList{"8101044e"};
        QTest::newRow("ae 485 QX71 1.5 to 3") << fav(Q71, R485, 195) << 1 << true << 1 << 1.5 << 3.0 << 40 << QStringList{"8101044e"};
        // Two detents down from -9 would give -12, which is held at -10.5.
        QTest::newRow("ae 485 QX71 -9 down 2") << fav(Q71, R485, 195) << 1 << false << 2 << -9.0 << -10.5 << 40 << QStringList{"8101044e"};
        QTest::newRow("ae ip max 5") << fav(U, IP, 195) << 1 << true << 2 << 4.0 << 5.0 << 40 << QStringList{"8101044e"};
        QTest::newRow("ae ip min -5") << fav(U, IP, 195) << 1 << false << 2 << -4.0 << -5.0 << 40 << QStringList{"8101044e"};
        QTest::newRow("ae serial 0..24") << fav(U, R485, 195) << 1 << true << 2 << 23.0 << 24.0 << 40 << QStringList{"8101044e"};
        QTest::newRow("gamma serial QX620-06X min 2") << fav(Q606, R485, 196) << 1 << false << 2 << 3.0 << 2.0 << 32 << QStringList{"8101045b02ff"};
        QTest::newRow("gamma serial max 21") << fav(Q606, R485, 196) << 1 << true << 2 << 20.0 << 21.0 << 32 << QStringList{"8101045b15ff"};
        QTest::newRow("gamma ip QX82 15") << fav(Q82, IP, 196) << 1 << true << 2 << 14.0 << 15.0 << 32 << QStringList{"8101045b0fff"};
        QTest::newRow("gamma ip other 3") << fav(U, IP, 196) << 1 << true << 2 << 2.0 << 3.0 << 32 << QStringList{"8101045b03ff"};
        QTest::newRow("gamma QX71 serial 10") << fav(Q71, R485, 196) << 1 << true << 2 << 9.0 << 10.0 << 32 << QStringList{"8101045b0aff"};
        QTest::newRow("gamma QX71 serial min 0") << fav(Q71, R485, 196) << 1 << false << 2 << 1.0 << 0.0 << 32 << QStringList{"8101045b00ff"};
        QTest::newRow("shutter QX71 23") << fav(Q71, R485, 193) << 1 << true << 2 << 22.0 << 23.0 << 28 << QStringList{"8101044a"};
        QTest::newRow("shutter other 21") << fav(U, IP, 193) << 1 << true << 2 << 20.0 << 21.0 << 28 << QStringList{"8101044a00000105ff"};
        QTest::newRow("shutter QX82 min 5") << fav(Q82, IP, 193) << 1 << false << 2 << 6.0 << 5.0 << 28 << QStringList{"8101044a"};
        QTest::newRow("gain QX620-06X 238") << fav(Q606, R485, 194) << 2 << true << 2 << 237.0 << 238.0 << 29 << QStringList{"8101044c00000e0eff"};
        QTest::newRow("gain Universal 15") << fav(U, R485, 194) << 2 << true << 2 << 14.0 << 15.0 << 29 << QStringList{"8101044c"};
        QTest::newRow("gain other 23") << fav(Q82, R485, 194) << 2 << true << 2 << 22.0 << 23.0 << 29 << QStringList{"8101044c"};
        QTest::newRow("gain serial min 1") << fav(Q606, R485, 194) << 2 << false << 2 << 2.0 << 1.0 << 29 << QStringList{"8101044c"};
        QTest::newRow("gain ip min 0") << fav(Q606, IP, 194) << 2 << false << 2 << 1.0 << 0.0 << 29 << QStringList{"8101044c"};
        QTest::newRow("pedestal 48") << fav(U, IP, 197) << 1 << true << 2 << 47.0 << 48.0 << 37 << QStringList{"81017e0445"};
        QTest::newRow("pedestal -20") << fav(U, IP, 197) << 1 << false << 2 << -19.0 << -20.0 << 37 << QStringList{"81017e0445"};
        QTest::newRow("white clip 90") << fav(U, IP, 198) << 1 << false << 2 << 91.0 << 90.0 << 36 << QStringList{"81017e0446050aff"};
        QTest::newRow("white clip 109") << fav(U, IP, 198) << 1 << true << 2 << 108.0 << 109.0 << 36 << QStringList{"81017e0446"};
        QTest::newRow("detail ip QX82 15") << fav(Q82, IP, 199) << 1 << true << 2 << 14.0 << 15.0 << 17 << QStringList{"81010442"};
        QTest::newRow("detail ip 14") << fav(U, IP, 199) << 1 << true << 2 << 13.0 << 14.0 << 17 << QStringList{"810104420000000eff"};
        QTest::newRow("detail serial 20") << fav(U, R485, 199) << 1 << true << 2 << 19.0 << 20.0 << 17 << QStringList{"81010442"};
        QTest::newRow("agc QX71 20") << fav(Q71, R485, 207) << 2 << true << 2 << 19.0 << 20.0 << 41 << QStringList{"8101042c"};
        QTest::newRow("agc QX620-06X min 1") << fav(Q606, R485, 207) << 2 << false << 2 << 2.0 << 1.0 << 41 << QStringList{"8101042c01ff"};
        QTest::newRow("agc ip min 3") << fav(U, IP, 207) << 2 << false << 2 << 4.0 << 3.0 << 41 << QStringList{"8101042c03ff"};
        QTest::newRow("agc ip QX82 min 0") << fav(Q82, IP, 207) << 2 << false << 2 << 1.0 << 0.0 << 41 << QStringList{"8101042c"};
        QTest::newRow("agc other 15") << fav(U, R485, 207) << 2 << true << 2 << 14.0 << 15.0 << 41 << QStringList{"8101042c0fff"};
        QTest::newRow("iris ip table 14") << fav(Q61018, IP, 206) << 2 << true << 2 << 13.0 << 14.0 << 25 << QStringList{"8101044b"};
        QTest::newRow("iris serial 13") << fav(U, R485, 206) << 2 << true << 2 << 12.0 << 13.0 << 25 << QStringList{"8101044b"};
        // Noise reduction groups; the Exp page's knob 2 position 3 is NR too
        QTest::newRow("nr QX71 level 3") << page(Q71, R485, 2, 3) << 2 << true << 2 << 2.0 << 3.0 << 33 << QStringList{"8101045303ff"};
        QTest::newRow("nr Universal 485 level") << fav(U, R485, 200) << 2 << false << 2 << 1.0 << 0.0 << 33 << QStringList{"8101045300ff"};
        // Below mode 4 an extra frame comes before the NR frame, matching the CTL_SET_A5 step in
        // turnSequence for NrMode. From 3 to 4, the NR frame is sent alone.
        QTest::newRow("nr QX82 mode below 4") << fav(Q82, IP, 200) << 2 << true << 1 << 2.0 << 3.0 << 33 << QStringList{"810104a5", "81010453"};
        QTest::newRow("nr QX82 mode 4 alone") << fav(Q82, IP, 200) << 2 << true << 1 << 3.0 << 4.0 << 33 << QStringList{"81010453"};
        QTest::newRow("nr QX82 mode max 6") << fav(Q82, IP, 200) << 2 << true << 2 << 6.0 << 6.0 << 33 << QStringList{"81010453"};
        QTest::newRow("nr other ip 2D") << fav(Q606, IP, 200) << 2 << true << 2 << 2.0 << 3.0 << 33 << QStringList{"8101045303ff"};
        QTest::newRow("nr other serial 2D3D") << fav(Q606, R485, 200) << 2 << true << 2 << 2.0 << 3.0 << 33 << QStringList{"810104530303ff"};
        // Lens
        QTest::newRow("zoom QX610e 31424") << fav(Q610e, IP, 201) << 2 << true << 1 << 31400.0 << 31424.0 << 45 << QStringList{"81010447070a0c00ff"};
        // One detent down from 16500 is held at the QX610e minimum of 16382.
        QTest::newRow("zoom QX610e min 16382") << fav(Q610e, IP, 201) << 2 << false << 1 << 16500.0 << 16382.0 << 45 << QStringList{"81010447"};
        QTest::newRow("zoom Universal 485 16350") << page(U, R485, 3, 1) << 2 << true << 2 << 16000.0 << 16350.0 << 45 << QStringList{"81010447"};
        QTest::newRow("zoom Universal ip 31424") << fav(U, IP, 201) << 2 << true << 2 << 31000.0 << 31424.0 << 45 << QStringList{"81010447"};
        QTest::newRow("zoom other 65535") << fav(Q71, R485, 201) << 2 << true << 2 << 65000.0 << 65535.0 << 45 << QStringList{"810104470f0f0f0fff"};
        // One zoom detent from 0 gives 327.
        QTest::newRow("zoom step 327") << fav(Q71, R485, 201) << 2 << true << 1 << 0.0 << 327.0 << 45 << QStringList{"81010447"};
        // QX610-18X focus moves 13 per detent, so 100 gives 113.
        QTest::newRow("focus QX610-18X step 13") << fav(Q61018, IP, 202) << 1 << true << 1 << 100.0 << 113.0 << 44 << QStringList{"81010448"};
        // Two detents from 1140 are held at 1144.
        QTest::newRow("focus QX610-18X stops 1144") << page(Q61018, R485, 3, 1) << 1 << true << 2 << 1140.0 << 1144.0 << 44 << QStringList{"8101044800040708ff"};
        QTest::newRow("focus QX620-06X min 4300") << fav(Q606, R485, 202) << 1 << false << 1 << 4500.0 << 4300.0 << 44 << QStringList{"81010448"};
        QTest::newRow("focus Universal 485 max 61050") << fav(U, R485, 202) << 1 << true << 2 << 60500.0 << 61050.0 << 44 << QStringList{"81010448"};
        QTest::newRow("focus rest 53350") << fav(Q71, R485, 202) << 1 << true << 2 << 53000.0 << 53350.0 << 44 << QStringList{"81010448"};
        QTest::newRow("focus rest min 6500") << fav(Q71, IP, 202) << 1 << false << 1 << 6600.0 << 6500.0 << 44 << QStringList{"81010448"};
    }
    // Sets the start value through the parameter's spec, turns once with all detents, and checks
    // the result through the same spec. Each turn gives exactly one read-out, whatever the number
    // of detents, and its first argument is the row's id.
    void turnParameters()
    {
        QFETCH(Setup, setup);
        QFETCH(int, knobNo);
        QFETCH(bool, up);
        QFETCH(int, detents);
        QFETCH(double, start);
        QFETCH(double, expected);
        QFETCH(int, readout);
        QFETCH(QStringList, payloads);
        apply(setup, knobNo);
        const knob::Param p = paramOf(knobNo);
        const knob::ParamSpec *ps = knob::paramSpec(p);
        QVERIFY(ps);
        ps->set(gCurrentCam->info.state, start);
        QSignalSpy readouts(gController, &Controller::signal_datasend);
        const int from = rig->camsim.count();
        turn(knobNo, up, detents);
        QCOMPARE(ps->get(gCurrentCam->info.state), expected);
        QCOMPARE(readouts.count(), 1);
        QCOMPARE(readouts.at(0).at(0).toInt(), readout);
        // waitPayloads settles for 40 ms. matchAll also accepts the whole sequence twice, for when
        // the settle re-send lands before the wait ends.
        const QStringList got = rig->waitPayloads(from, payloads.size());
        QVERIFY2(matchAll(got, payloads), qPrintable(got.join(' ') + " vs " + payloads.join(' ')));
    }

    // After one detent up on QX610-18X over ip, irisLevel is focusPosition divided by
    // irisdiameterforip at the new index 14. On Universal over RS-485, one detent down returns the
    // index to 13, and irisLevel uses irisdiameter instead. The expected values come from the same
    // tables, so only the index and the formula are pinned.
    void irisLevelFollowsTable()
    {
        apply(Setup{QStringLiteral("QX610-18X"), QStringLiteral("ip"), 6, 1, 206}, 2);
        gCurrentCam->info.state.irisIndex = 13;
        gCurrentCam->info.state.focusPosition = 8000;
        turn(2, true, 1);
        QCOMPARE(gCurrentCam->info.state.irisLevel, 8000 / irisdiameterforip[14]);
        apply(Setup{QStringLiteral("Universal"), QStringLiteral("485"), 6, 1, 206}, 2);
        turn(2, false, 1);
        QCOMPARE(gCurrentCam->info.state.irisIndex, 13);
        QCOMPARE(gCurrentCam->info.state.irisLevel, 8000 / irisdiameter[13]);
    }

    // Makes five single detents on gain, 30 ms apart, starting from 0. Each sends one frame at
    // once, and only after the knob has rested does a sixth frame re-send the final value 5. The
    // rest time, from the last detent to the last frame, must be 195 to 400 ms, so the 200 ms
    // settle restarts with each detent.
    void settleResendAfterLastDetent()
    {
        apply(Setup{QStringLiteral("Universal"), QStringLiteral("ip"), 6, 1, 194}, 2);
        gCurrentCam->info.state.gainLevel = 0;
        const int from = rig->camsim.count();
        qint64 lastDetentUs = 0;
        for (int i = 0; i < 5; ++i) {
            gController->slot_knobup2(1);
            // Wall-clock microseconds, compared below with camsim's frame time `us`, so both share
            // the epoch base.
            lastDetentUs = QDateTime::currentMSecsSinceEpoch() * 1000;
            if (i < 4)
                QTest::qWait(30);
        }
        // Five sends at once, nothing more until the knob has rested 200 ms.
        QElapsedTimer sinceLast;
        sinceLast.start();
        // Waits at most 150 ms after the last detent, before the settle re-send is due, for the
        // five immediate frames.
        while (rig->camsim.count() - from < 5 && sinceLast.elapsed() < 150)
            QTest::qWait(2);
        QCOMPARE(rig->camsim.count() - from, 5);
        const QStringList got = rig->waitPayloads(from, 6, 250);
        QCOMPARE(got.size(), 6);
        QCOMPARE(got.last(), QStringLiteral("8101044c00000005ff"));
        const qint64 restUs = rig->camsim.frames().last().us - lastDetentUs;
        QVERIFY2(restUs >= 195000 && restUs < 400000, qPrintable(QString::number(restUs)));
    }

    // On page 4, a turn sends one fixed key frame chosen by link, knob and direction. Over ip it
    // is a slow pan or tilt move, and over RS-485 a menu direction key.
    void osdPageMenuKeys_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("knobNo");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("payload");
        QTest::newRow("ip knob 2 up: pan right slow") << "ip" << 2 << true << "8101060101010203ff";
        QTest::newRow("ip knob 1 down: tilt down slow") << "ip" << 1 << false << "8101060101010302ff";
        QTest::newRow("485 knob 1 up: menu up") << "485" << 1 << true << "8101060611ff";
        QTest::newRow("485 knob 2 down: menu left") << "485" << 2 << false << "8101060614ff";
    }
    void osdPageMenuKeys()
    {
        QFETCH(QString, link);
        QFETCH(int, knobNo);
        QFETCH(bool, up);
        QFETCH(QString, payload);
        viscatype = link;
        cammodel = QStringLiteral("Universal");
        menuid1 = 4;
        QSignalSpy readouts(gController, &Controller::signal_datasend);
        const int from = rig->camsim.count();
        turn(knobNo, up, 1);
        // Sent once: no settle re-send 200 ms later, no read-out.
        const QStringList got = rig->waitPayloads(from, 1, 300);
        QCOMPARE(got, QStringList{payload});
        QCOMPARE(readouts.count(), 0);
    }

    // At selection 2, page 3 gives knob 1 tilt and knob 2 pan. With the reverse flags set, the
    // changed value moves to the other axis byte: for tilt up from Y to X, for pan down from X to
    // Y. On page 6 the favourite tilt ignores the flags.
    void reverseRuleOnZfPageOnly_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("knobNo");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("frame");
        // 44 2A 01 00 X Y 7F 96 cs: axis 1 is X, axis 2 is Y.
        QTest::newRow("tilt up") << 3 << 1 << false << true << "442a01007fff7f96";
        QTest::newRow("tilt up reversed") << 3 << 1 << true << true << "442a0100ff7f7f96";
        QTest::newRow("pan down") << 3 << 2 << false << false << "442a0100007f7f96";
        QTest::newRow("pan down reversed") << 3 << 2 << true << false << "442a01007f007f96";
        QTest::newRow("favourite tilt ignores reverse") << 6 << 1 << true << true << "442a01007fff7f96";
    }
    void reverseRuleOnZfPageOnly()
    {
        QFETCH(int, menu);
        QFETCH(int, knobNo);
        QFETCH(bool, reversed);
        QFETCH(bool, up);
        QFETCH(QString, frame);
        const bool tilt = knobNo == 1;
        // Page 6 uses favourite 204 for tilt and 203 for pan; page 3 uses none.
        apply(Setup{QStringLiteral("Universal"), QStringLiteral("ip"), menu, 2, menu == 6 ? (tilt ? 204 : 203) : 0}, knobNo);
        // apply wrote selection 2, which on page 6 points at favourite 208 with no parameter, so
        // the favourite page is moved back to selection 1.
        if (menu == 6)
            (knobNo == 1 ? fav1clickedid : fav2clickedid) = 1;
        tiltreverseflag = panreverseflag = reversed;
        gCurrentCam->info.uartType = 2;  // auxiliary frames use the camera's RS-485 line
        const int from = rig->camsim.count();
        turn(knobNo, up, 1);
        // The fresh state's value moves by one per detent: 128 after one detent up and 126 after
        // one down.
        QCOMPARE(int(tilt ? gCurrentCam->info.state.tiltValue : gCurrentCam->info.state.panValue), up ? 128 : 126);
        const QStringList got = rig->waitPayloads(from, 1, 120);
        // Only the start of the first frame is compared, so the trailing checksum and any later
        // frame are not pinned.
        QVERIFY2(!got.isEmpty() && got.first().startsWith(frame), qPrintable(got.join(' ')));
    }

    // On the favourites page, digital zoom for QX620-06X is switched on first, while QX71* sends
    // the zoom frame alone. The Z/F page never switches it on.
    void digitalZoom_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("payloads");
        QTest::newRow("favourite switches on first") << 6 << "QX620-06X" << true << QStringList{"8101040602ff", "8101040621ff"};
        QTest::newRow("favourite other model") << 6 << "QX71*" << false << QStringList{"8101040631ff"};
        QTest::newRow("Z/F page never switches on") << 3 << "QX620-06X" << true << QStringList{"8101040621ff"};
    }
    void digitalZoom()
    {
        QFETCH(int, menu);
        QFETCH(QString, model);
        QFETCH(bool, up);
        QFETCH(QStringList, payloads);
        // Position 3 on page 3 is DigZoom for knob 2; page 6 uses favourite 205.
        apply(Setup{model, QStringLiteral("485"), menu, menu == 3 ? 3 : 1, menu == 6 ? 205 : 0}, 2);
        QTimer stop;
        stop.setSingleShot(true);
        // Points the controller at a local timer so the test can see it start. The pointer is
        // cleared before the timer is destroyed at the end of the case.
        dzoomstoptime = &stop;
        QSignalSpy readouts(gController, &Controller::signal_datasend);
        const int from = rig->camsim.count();
        turn(2, up, 1);
        QVERIFY(stop.isActive());
        dzoomstoptime = nullptr;
        // The 250 ms settle spans the 200 ms window in which a settle re-send would appear.
        QCOMPARE(rig->waitPayloads(from, payloads.size(), 250), payloads);
        QCOMPARE(readouts.count(), 0);
    }

    void pushDefaults_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("knobNo");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QStringList>("payloads");
        const QString U = QStringLiteral("Universal"), IP = QStringLiteral("ip"), R485 = QStringLiteral("485");
        auto fav = [](QString m, QString l, int f) { return Setup{m, l, 6, 1, f, false}; };
        QTest::newRow("shutter 6 twice") << fav(U, IP, 193) << 1 << 10.0 << 6.0 << QStringList{"8101044a00000006ff", "8101044a00000006ff"};
        QTest::newRow("red 110") << Setup{U, IP, 1, 0, 0, false} << 1 << 50.0 << 110.0
                                 << QStringList{WB_MANUAL, WB_MANUAL, "810104430000060eff", "810104430000060eff"};
        QTest::newRow("blue pedestal 0") << Setup{U, IP, 1, 0, 0, true} << 2 << 9.0 << 0.0 << QStringList{"81017e0145", "81017e0145"};
        QTest::newRow("sat ip 7") << fav(U, IP, 191) << 1 << 1.0 << 7.0 << QStringList{"81010449", "81010449"};
        QTest::newRow("sat Universal 7") << fav(U, R485, 191) << 1 << 1.0 << 7.0 << QStringList{"81010449", "81010449"};
        QTest::newRow("sat other serial 3") << fav(QStringLiteral("QX620-06X"), R485, 191) << 1 << 1.0 << 3.0 << QStringList{"8101044900000003ff", "8101044900000003ff"};
        QTest::newRow("gain serial 1") << fav(QStringLiteral("QX620-06X"), R485, 194) << 2 << 9.0 << 1.0 << QStringList{"8101044c", "8101044c"};
        QTest::newRow("gain ip 0") << fav(U, IP, 194) << 2 << 9.0 << 0.0 << QStringList{"8101044c", "8101044c"};
        QTest::newRow("gamma serial 15") << fav(U, R485, 196) << 1 << 3.0 << 15.0 << QStringList{"8101045b0fff", "8101045b0fff"};
        QTest::newRow("gamma QX71 0") << fav(QStringLiteral("QX71*"), R485, 196) << 1 << 3.0 << 0.0 << QStringList{"8101045b00ff", "8101045b00ff"};
        QTest::newRow("white clip 107") << fav(U, IP, 198) << 1 << 95.0 << 107.0 << QStringList{"81017e0446", "81017e0446"};
        QTest::newRow("focus ip 0") << fav(U, IP, 202) << 1 << 900.0 << 0.0 << QStringList{"81010448", "81010448"};
        // In these rows the focus default is 8000 on RS-485 and 0 on ip.
        QTest::newRow("focus serial 8000") << fav(U, R485, 202) << 1 << 900.0 << 8000.0 << QStringList{"81010448010f0400ff", "81010448010f0400ff"};
        QTest::newRow("zoom QX610e 16382") << fav(QStringLiteral("QX610e"), IP, 201) << 2 << 20000.0 << 16382.0 << QStringList{"81010447", "81010447"};
        QTest::newRow("iris 5") << fav(U, IP, 206) << 2 << 9.0 << 5.0 << QStringList{"8101044b", "8101044b"};
        QTest::newRow("agc QX620-06X 1") << fav(QStringLiteral("QX620-06X"), R485, 207) << 2 << 9.0 << 1.0 << QStringList{"8101042c01ff", "8101042c01ff"};
        QTest::newRow("agc ip 3") << fav(U, IP, 207) << 2 << 9.0 << 3.0 << QStringList{"8101042c03ff", "8101042c03ff"};
        QTest::newRow("nr QX82 sequence twice") << fav(QStringLiteral("QX82*/92*"), IP, 200) << 2 << 5.0 << 0.0
                                                << QStringList{"810104a5", "81010453", "810104a5", "81010453"};
        QTest::newRow("pan favourite nothing") << fav(U, IP, 203) << 1 << 40.0 << 40.0 << QStringList{};
        QTest::newRow("dig zoom nothing") << fav(U, IP, 205) << 1 << 0.0 << 0.0 << QStringList{};
    }
    // Specs may lack set or get, and those steps are then skipped. A read-out is expected only
    // when frames are, and an empty expectation waits 100 ms to catch a late frame.
    void pushDefaults()
    {
        QFETCH(Setup, setup);
        QFETCH(int, knobNo);
        QFETCH(double, start);
        QFETCH(double, expected);
        QFETCH(QStringList, payloads);
        apply(setup, knobNo);
        const knob::ParamSpec *ps = knob::paramSpec(paramOf(knobNo));
        QVERIFY(ps);
        if (ps->set)
            ps->set(gCurrentCam->info.state, start);
        QSignalSpy readouts(gController, &Controller::signal_datasend);
        const int from = rig->camsim.count();
        knobNo == 1 ? gController->slot_knobenter1() : gController->slot_knobenter2();
        if (ps->get)
            QCOMPARE(ps->get(gCurrentCam->info.state), expected);
        QCOMPARE(readouts.count(), payloads.isEmpty() ? 0 : 1);
        const QStringList got = rig->waitPayloads(from, payloads.size(), payloads.isEmpty() ? 100 : 40);
        QVERIFY2(matchAll(got, payloads), qPrintable(got.join(' ')));
    }

    // Modal pages take knob turns away from the parameters. A readout of -1 means the value
    // arrives through signal_pinsend instead of signal_datasend. A PIN digit runs -1..99 and
    // wraps, so 98 up 2 gives 99, then -1. An octet wraps modulo 256, so 0 minus 2 gives 254.
    // Network focus wraps within 1..3 and gateway position within 1..4. The RCP id runs -26..999
    // through 0, so 1 minus 2 gives -1. File characters wrap within 0..35.
    void modalTurns_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("knobNo");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("detents");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("readout");  // -1: signal_pinsend
        QTest::newRow("pin down from -1 wraps to 99") << "pin" << 1 << false << 1 << -1 << 99 << -1;
        QTest::newRow("pin up past 99 gives -1") << "pin" << 2 << true << 2 << 98 << -1 << -1;
        QTest::newRow("pin up 5") << "pin" << 1 << true << 2 << 5 << 7 << -1;
        QTest::newRow("octet wraps 255+1") << "ip" << 1 << true << 1 << 255 << 0 << 55;
        QTest::newRow("octet wraps 0-2") << "mask" << 1 << false << 2 << 0 << 254 << 56;
        QTest::newRow("focus wraps 3 to 1") << "focus" << 2 << true << 1 << 3 << 1 << 58;
        QTest::newRow("focus wraps 1 to 3") << "focus" << 2 << false << 1 << 1 << 3 << 58;
        QTest::newRow("position wraps 4 to 1") << "position" << 2 << true << 1 << 4 << 1 << 57;
        QTest::newRow("rcp id down to -26") << "rcp" << 1 << false << 2 << -25 << -26 << 46;
        QTest::newRow("rcp id up to 999") << "rcp" << 1 << true << 2 << 998 << 999 << 46;
        QTest::newRow("rcp id through 0") << "rcp" << 1 << false << 2 << 1 << -1 << 46;
        QTest::newRow("cam id 100") << "camid" << 2 << true << 2 << 99 << 100 << 47;
        QTest::newRow("cam id min 1") << "camid" << 2 << false << 2 << 2 << 1 << 47;
        // On RS-485 the cam id walks an index into the list of ids: index 1 plus 2 is index 3,
        // which holds id 6.
        QTest::newRow("cam id 485 list") << "camid485" << 2 << true << 2 << 1 << 6 << 47;
        QTest::newRow("file char wraps 35 to 0") << "filenum" << 1 << true << 1 << 35 << 0 << 50;
        QTest::newRow("file char wraps 0 to 35") << "filenum" << 1 << false << 1 << 0 << 35 << 50;
        // The file position stays within the line length of 4, so 3 up 2 gives 4.
        QTest::newRow("file position within length") << "filepos" << 2 << true << 2 << 3 << 4 << 51;
    }
    // Each branch sets the flags that open one modal page, writes the start value and returns a
    // reader for the global the turn should change.
    void modalTurns()
    {
        QFETCH(QString, mode);
        QFETCH(int, knobNo);
        QFETCH(bool, up);
        QFETCH(int, detents);
        QFETCH(int, start);
        QFETCH(int, expected);
        QFETCH(int, readout);
        menuid1 = 6;
        std::function<int()> value;
        if (mode == QLatin1String("pin")) {
            setlockpinflag = true;
            // Taken by reference, so the lambda reads the left digit for knob 1 and the right for
            // knob 2. signal_pinsend carries them at argument positions 0 and 1.
            int &v = knobNo == 1 ? pinleftnum : pinrightnum;
            v = start;
            value = [&v] { return v; };
        } else if (mode == QLatin1String("ip") || mode == QLatin1String("mask")) {
            // With networksetting true, focus 1 edits the IP address and focus 2 the mask.
            networksetflag = networksetting = true;
            networkfocus = mode == QLatin1String("ip") ? 1 : 2;
            auto &octets = mode == QLatin1String("ip") ? gSystemConfig.ipAddr : gSystemConfig.netMask;
            // Position 4 puts editing on the last octet, index 3.
            ipposition = netmaskposition = 4;
            octets[3] = uint8_t(start);
            value = [&octets] { return int(octets[3]); };
        } else if (mode == QLatin1String("focus")) {
            networksetflag = true;
            // With networksetting false, a turn moves networkfocus between fields rather than
            // editing one.
            networksetting = false;
            networkfocus = start;
            value = [] { return networkfocus; };
        } else if (mode == QLatin1String("position")) {
            networksetflag = networksetting = true;
            networkfocus = 3;
            gatewayposition = start;
            value = [] { return gatewayposition; };
        } else if (mode == QLatin1String("rcp")) {
            campresetflag = true;
            RCPidint = start;
            value = [] { return RCPidint; };
        } else if (mode.startsWith(QLatin1String("camid"))) {
            campresetflag = true;
            const bool rs485 = mode == QLatin1String("camid485");
            viscatype = rs485 ? QStringLiteral("485") : QStringLiteral("ip");
            // camidnum is the index into this list and camidint the id it holds; on ip, camidint
            // is the id itself.
            unchoosedrs485camidlist = {0, 2, 4, 6, 7};
            camidnum = start;
            camidint = rs485 ? unchoosedrs485camidlist[start] : start;
            value = [] { return camidint; };
        } else if (mode == QLatin1String("filenum")) {
            savefileflag = true;
            savefilenum = start;
            value = [] { return savefilenum; };
        } else {
            savefileflag = true;
            savefilelinelength = 4;
            savefilepositon = start;
            value = [] { return savefilepositon; };
        }
        QSignalSpy readouts(gController, &Controller::signal_datasend);
        QSignalSpy pins(gController, &Controller::signal_pinsend);
        const int from = rig->camsim.count();
        turn(knobNo, up, detents);
        QCOMPARE(value(), expected);
        if (readout < 0) {
            QCOMPARE(pins.count(), 1);
            QCOMPARE(pins.at(0).at(knobNo - 1).toInt(), expected);
        } else {
            QCOMPARE(readouts.count(), 1);
            QCOMPARE(readouts.at(0).at(0).toInt(), readout);
        }
        // No modal turn sends a frame.
        QCOMPARE(rig->waitPayloads(from, 0, 30), QStringList{});
    }

    // With DHCP on, turns and a knob 2 push change no address, leave editing on and give no
    // read-out. With DHCP off, a knob 1 push still does nothing, while a knob 2 push ends editing
    // with read-out 59.
    void networkPageDhcpAndPush()
    {
        networksetflag = true;
        gSystemConfig.dhcpEnable = 1;
        networksetting = true;
        const auto before = gSystemConfig.ipAddr;
        QSignalSpy readouts(gController, &Controller::signal_datasend);
        turn(1, true, 1);
        turn(2, true, 1);
        gController->slot_knobenter2();
        QCOMPARE(gSystemConfig.ipAddr, before);
        QVERIFY(networksetting);
        QCOMPARE(readouts.count(), 0);
        gSystemConfig.dhcpEnable = 0;
        gController->slot_knobenter1();
        QCOMPARE(readouts.count(), 0);
        gController->slot_knobenter2();
        QVERIFY(!networksetting);
        QCOMPARE(readouts.count(), 1);
        QCOMPARE(readouts.at(0).at(0).toInt(), 59);
    }

    // A push on the PIN page does not reach the shutter favourite, whose push default would be 6.
    // With poweroffflag set, push and turn are both dropped, so shutterIndex stays 10.
    void otherModalPagesIgnorePushAndPowerOffIgnoresAll()
    {
        apply(Setup{QStringLiteral("Universal"), QStringLiteral("ip"), 6, 1, 193}, 1);
        gCurrentCam->info.state.shutterIndex = 10;
        setlockpinflag = true;
        gController->slot_knobenter1();
        setlockpinflag = false;
        poweroffflag = true;
        gController->slot_knobenter1();
        turn(1, true, 1);
        const int from = rig->camsim.count();
        QCOMPARE(gCurrentCam->info.state.shutterIndex, 10);
        QCOMPARE(rig->waitPayloads(from, 0, 30), QStringList{});
    }

    // With matrix colour 2, knob 1 changes the red matrix gain from 9 to 10 over two detents, and
    // signal_datasendmatrix carries 0 and true. Knob 2 then changes the red hue, held at -127 from
    // -126.5, with false as the second argument. Colour 7 gives knob 2 the blue gain: 3 down 2
    // gives 1, with matrix read-out 6 and the manual white balance frame first.
    void matrixPage()
    {
        matrixflag = true;
        gCurrentCam->info.state.matrixColour = 2;  // red axis
        gCurrentCam->info.state.matrixGainR = 9;
        QSignalSpy matrix(gController, &Controller::signal_datasendmatrix);
        int from = rig->camsim.count();
        turn(1, true, 2);
        QCOMPARE(gCurrentCam->info.state.matrixGainR, 10);
        QCOMPARE(matrix.count(), 1);
        QCOMPARE(matrix.at(0).at(0).toInt(), 0);
        QVERIFY(matrix.at(0).at(1).toBool());
        QVERIFY(rig->waitPayloads(from, 1).value(0).startsWith(QLatin1String("8101041f4900")));
        from = rig->camsim.count();
        gCurrentCam->info.state.matrixHueR = -126.5f;
        turn(2, false, 2);
        QCOMPARE(gCurrentCam->info.state.matrixHueR, -127.0f);
        QVERIFY(!matrix.at(1).at(1).toBool());
        QVERIFY(rig->waitPayloads(from, 1).value(0).startsWith(QLatin1String("8101041f4f00")));
        // Colour 7: the red and blue gains, white balance to manual first.
        gCurrentCam->info.state.matrixColour = 7;
        gCurrentCam->info.state.bGain = 3;
        from = rig->camsim.count();
        turn(2, false, 2);
        QCOMPARE(int(gCurrentCam->info.state.bGain), 1);
        QCOMPARE(matrix.at(2).at(0).toInt(), 6);
        QCOMPARE(rig->waitPayloads(from, 2), (QStringList{WB_MANUAL, "8101044400000001ff"}));
    }
};

// Runs the cases under a QCoreApplication without a GUI; the rig's timers and queued signals need
// its event loop.
QTEST_GUILESS_MAIN(TestKnobs)
#include "tst_knobs.moc"
