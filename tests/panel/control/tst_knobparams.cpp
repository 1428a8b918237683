// Knob tables without a camera: page map, rule order, sequences, modal arithmetic.
#include "ctlcmd.h"
#include "knobparams.h"

#include <QtTest>

using knob::Param;

namespace {
// Builds the camera class that the knob tables resolve against. Link "ip" sets ip, "485" sets
// rs485, and any other text, such as "", leaves both false.
knob::CamClass cls(const char *model, const char *link)
{
    knob::CamClass c;
    c.model = QLatin1String(model);
    c.ip = qstrcmp(link, "ip") == 0;
    c.rs485 = qstrcmp(link, "485") == 0;
    return c;
}

// Flattens a sequence into ints for comparison. A Cmd step gives its arg, a WbOff step gives -1,
// and any other step gives -1000 minus its arg, so a step with arg 200 shows as -1200.
QList<int> cmds(const knob::Sequence &s)
{
    QList<int> out;
    for (const knob::Step &st : s)
        out << (st.kind == knob::Step::Cmd ? st.arg : st.kind == knob::Step::WbOff ? -1 : -1000 - st.arg);
    return out;
}
}  // namespace

// Tests the tables as plain functions, with no rig, camera or controller.
class TestKnobParams : public QObject
{
    Q_OBJECT
private slots:
    // For pages 1, 2, 3 and 5, every position from -1 to one past the end is tried: positions
    // inside the list give that parameter, and the two outside give None. The extra rows cover the
    // pedestal flag turning red and blue into their pedestal forms, and page 4 having no
    // parameters. They also cover page 6, where selection 0 gives the knob's default and selection
    // k the parameter of the k-th favourite id.
    void pageMap_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("knobNo");
        QTest::addColumn<int>("selection");
        QTest::addColumn<bool>("ped");
        QTest::addColumn<int>("param");
        const QList<std::tuple<int, int, QList<Param>>> pages = {
            {1, 1, {Param::Red, Param::Saturation, Param::Detail}},
            {1, 2, {Param::Blue, Param::Hue}},
            {2, 1, {Param::Red, Param::Shutter, Param::Gamma, Param::WhiteClip, Param::AeOffset}},
            {2, 2, {Param::Blue, Param::Iris, Param::Gain, Param::Nr, Param::Pedestal, Param::AgcMax}},
            {3, 1, {Param::Red, Param::Focus, Param::Tilt}},
            {3, 2, {Param::Blue, Param::Zoom, Param::Pan, Param::DigZoom}},
            {5, 1, {Param::Red}},
            {5, 2, {Param::Blue}},
        };
        for (const auto &[menu, k, params] : pages) {
            for (int sel = -1; sel <= params.size(); ++sel) {
                const Param want = sel < 0 || sel == params.size() ? Param::None : params[sel];
                QTest::addRow("menu %d knob %d sel %d", menu, k, sel) << menu << k << sel << false << int(want);
            }
        }
        QTest::newRow("ped red") << 2 << 1 << 0 << true << int(Param::RedPed);
        QTest::newRow("ped blue") << 3 << 2 << 0 << true << int(Param::BluePed);
        QTest::newRow("osd page") << 4 << 1 << 0 << false << int(Param::None);
        QTest::newRow("fav default") << 6 << 2 << 0 << false << int(Param::Blue);
        // With favourites 206, 196, 208, selection 2 takes 196, which maps to Gamma.
        QTest::newRow("fav 2nd: gamma") << 6 << 1 << 2 << false << int(Param::Gamma);
        // Selection 3 takes 208, which lies outside 191..207 and maps to None.
        QTest::newRow("fav empty slot") << 6 << 1 << 3 << false << int(Param::None);
        // Selection 4 is past the three favourites.
        QTest::newRow("fav beyond list") << 6 << 1 << 4 << false << int(Param::None);
    }
    // Every row uses the same three favourites, so the page 6 rows read from one fixed list.
    void pageMap()
    {
        QFETCH(int, menu);
        QFETCH(int, knobNo);
        QFETCH(int, selection);
        QFETCH(bool, ped);
        QFETCH(int, param);
        const QList<int> favs{206, 196, 208};
        QCOMPARE(int(knob::pageParam(menu, knobNo, selection, ped, favs).param), param);
    }

    // Every favourite id from 191 to 207 maps to a parameter that has a spec once resolved for a
    // class with model "x" on ip. The ids just outside, 190 and 208, map to None.
    void favouritesCoverEveryFunction()
    {
        for (int id = 191; id <= 207; ++id)
            QVERIFY2(knob::favouriteParam(id) != Param::None && knob::paramSpec(knob::resolve(knob::favouriteParam(id), cls("x", "ip"))),
                     qPrintable(QString::number(id)));
        QCOMPARE(knob::favouriteParam(190), Param::None);
        QCOMPARE(knob::favouriteParam(208), Param::None);
    }

    void nrGroupByModelAndLink()
    {
        QCOMPARE(knob::resolve(Param::Nr, cls("QX71*", "ip")), Param::NrLevel);
        QCOMPARE(knob::resolve(Param::Nr, cls("Universal", "485")), Param::NrLevel);
        QCOMPARE(knob::resolve(Param::Nr, cls("Universal", "ip")), Param::Nr2d3d);
        QCOMPARE(knob::resolve(Param::Nr, cls("QX82*/92*", "485")), Param::NrMode);
        QCOMPARE(knob::resolve(Param::Nr, cls("QX620-06X", "")), Param::Nr2d3d);
    }

    // On Universal over ip, a red turn is white balance off, a step with arg 200, then the direct
    // command; a blue push doubles the first and last. NrMode below 4 adds CTL_SET_A5 and a step
    // with arg 100 before CTL_NR_ALT, and at 4 sends only CTL_NR_ALT. Nr2d3d sends CTL_NR_2D on ip
    // and CTL_NR_2D3D otherwise. With the last argument true, tilt uses axis 1 and pan axis 2;
    // with false, pan uses axis 1.
    void sequences()
    {
        const auto ip = cls("Universal", "ip");
        QCOMPARE(cmds(knob::turnSequence(Param::Red, true, ip, 5)), (QList<int>{-1, -1200, CTL_RGAIN_DIRECT}));
        QCOMPARE(cmds(knob::pushSequence(Param::Blue, ip)),
                 (QList<int>{-1, -1, -1200, CTL_BGAIN_DIRECT, CTL_BGAIN_DIRECT}));
        QCOMPARE(cmds(knob::turnSequence(Param::NrMode, true, ip, 3)), (QList<int>{CTL_SET_A5, -1100, CTL_NR_ALT}));
        QCOMPARE(cmds(knob::turnSequence(Param::NrMode, true, ip, 4)), (QList<int>{CTL_NR_ALT}));
        QCOMPARE(cmds(knob::turnSequence(Param::Nr2d3d, true, ip, 1)), (QList<int>{CTL_NR_2D}));
        QCOMPARE(cmds(knob::turnSequence(Param::Nr2d3d, true, cls("Universal", ""), 1)), (QList<int>{CTL_NR_2D3D}));
        QCOMPARE(cmds(knob::turnSequence(Param::Tilt, false, ip, 0, true)), (QList<int>{CTL_AUX_AXIS1_MINUS}));
        QCOMPARE(cmds(knob::turnSequence(Param::Pan, true, ip, 0, true)), (QList<int>{CTL_AUX_AXIS2_PLUS}));
        QCOMPARE(cmds(knob::turnSequence(Param::Pan, true, ip, 0, false)), (QList<int>{CTL_AUX_AXIS1_PLUS}));
        QCOMPARE(cmds(knob::pushSequence(Param::Shutter, ip)), (QList<int>{CTL_SHUTTER_DIRECT, CTL_SHUTTER_DIRECT}));
    }

    // Worked values: -3 moving up with bounds 0..10 steps to -2 and is not pulled to 0, 12 moving
    // down steps to 11, and 12 moving up is held at 10. -9 moving down by 3 would reach -12 and is
    // held at -10.5. wrapToOpposite jumps to the other bound on leaving the range: 99 plus 1 gives
    // -1, -1 minus 1 gives 99, and 3 plus 2 on 1..3 gives 1, not a remainder.
    void boundArithmetic()
    {
        // Only the bound of the direction of travel is tested.
        QCOMPARE(knob::moveTowardsBound(-3, 1, true, 0, 10), -2.0);
        QCOMPARE(knob::moveTowardsBound(12, 1, false, 0, 10), 11.0);
        QCOMPARE(knob::moveTowardsBound(12, 1, true, 0, 10), 10.0);
        QCOMPARE(knob::moveTowardsBound(-9, 3, false, -10.5, 19.5), -10.5);
        QCOMPARE(knob::wrapToOpposite(99, 1, -1, 99), -1);
        QCOMPARE(knob::wrapToOpposite(-1, -1, -1, 99), 99);
        QCOMPARE(knob::wrapToOpposite(3, 2, 1, 3), 1);
        QCOMPARE(knob::clampTowards(-25, 2, false, -26, 999), -26);
    }
};

// Runs the cases under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestKnobParams)
#include "tst_knobparams.moc"
