// knobPort on its own thread against the MCU simulator on a real pseudo-terminal.
#include "globals.h"
#include "knobport.h"
#include "mcusim.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <ctime>

// init and cleanup give each test a fresh simulator, thread and link.
class TestKnobPort : public QObject
{
    Q_OBJECT
    mcusim::McuSim *sim = nullptr;
    QThread *thread = nullptr;
    knobPort *port = nullptr;

private slots:
    void init()
    {
        sim = new mcusim::McuSim;
        QString error;
        QVERIFY2(sim->open(&error), qPrintable(error));
        // knobNAME1 is set to the simulator's line before the link's thread starts.
        knobNAME1 = sim->slavePath();
        thread = new QThread;
        port = new knobPort(115200);
        connect(thread, &QThread::started, port, &knobPort::slot_knobInit);
        port->moveToThread(thread);
        thread->start();
        bool open = false;
        // Asks isOpen on the link's own thread, and the comma operator hands the answer to QTRY,
        // which retries for up to 2 s.
        QTRY_VERIFY_WITH_TIMEOUT(
            (QMetaObject::invokeMethod(port, [&] { open = port->isOpen(); }, Qt::BlockingQueuedConnection), open),
            2000);
    }
    void cleanup()
    {
        // Closes on the link's thread, then stops the thread, and only then deletes the port from
        // here.
        QMetaObject::invokeMethod(port, &knobPort::slot_knobClose, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        delete port;
        delete thread;
        // The vanished-line test deletes and nulls sim first, and deleting a null pointer does
        // nothing.
        delete sim;
        sim = nullptr;
    }

    void frameSplitAcrossWrites()
    {
        QSignalSpy up(port, &knobPort::signal_knobrevup1);
        const QByteArray f = mcusim::knobFrame(1, true, 2);
        // Five bytes alone do not make a frame, so no signal is sent yet.
        sim->send(f.left(5), QStringLiteral("part"));
        QTest::qWait(30);
        QCOMPARE(up.count(), 0);
        sim->send(f.mid(5), QStringLiteral("part"));
        QTRY_COMPARE(up.count(), 1);
        QCOMPARE(up.at(0).at(0).toInt(), 2);
    }

    void twoFramesInOneWriteAndGarbage()
    {
        QSignalSpy down2(port, &knobPort::signal_knobrevdown2);
        QSignalSpy enter1(port, &knobPort::signal_knobreventer1);
        QSignalSpy enter2(port, &knobPort::signal_knobreventer2);
        // The junk bytes are skipped, and the three frames after them each raise their own signal.
        sim->send(QByteArray::fromHex("deadbeef0003") + mcusim::knobFrame(2, false, 1) + mcusim::keyFrame(1) +
                      mcusim::keyFrame(5),
                  QStringLiteral("burst"));
        // enter2 comes from the last frame, so waiting for it covers the two before it.
        QTRY_COMPARE(enter2.count(), 1);
        QCOMPARE(down2.count(), 1);
        QCOMPARE(enter1.count(), 1);
    }

    void versionFrame()
    {
        QSignalSpy spy(port, &knobPort::signal_mcuRecVersion);
        QCOMPARE(sim->execute(QStringLiteral("version 2.1")), QStringLiteral("ok version 2.1"));
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(gMcuVersion.get(), QStringLiteral("2.1"));
    }

    void updateFramesAcknowledgedOrNot()
    {
        gMcuRevUpdate = false;
        QSignalSpy rx(sim, &mcusim::McuSim::frameReceived);
        QByteArray start = mcu::buildFrame(mcu::kStartByte, mcu::kCmdUpdateControl, QByteArray::fromHex("8001"));
        // The sender's buffer is reused at once: the link must have copied it.
        QMetaObject::invokeMethod(port, [p = port, start]() mutable { p->slot_UpdateMcuUartSend(start.data(), start.size()); start.fill(0); });
        QTRY_COMPARE(rx.count(), 1);
        QCOMPARE(sim->received().last().kind, QStringLiteral("update-start"));
        // The simulator's ack of the start frame sets the flag.
        QTRY_VERIFY(gMcuRevUpdate.load());

        gMcuRevUpdate = false;
        // The simulator stops acking from here on.
        sim->execute(QStringLiteral("ack off"));
        const QByteArray data = mcu::buildFrame(mcu::kStartByte, mcu::kCmdUpdateData, QByteArray(1024, 'x'));
        QMetaObject::invokeMethod(port, [p = port, data] { p->slot_UpdateMcuUartSendBytes(data); });
        QTRY_COMPARE(rx.count(), 2);
        QCOMPARE(sim->received().last().kind, QStringLiteral("update-data"));
        // The simulator counts all 1024 payload bytes.
        QCOMPARE(sim->imageBytes(), 1024);
        QTest::qWait(50);
        // With no ack the flag stays false.
        QVERIFY(!gMcuRevUpdate);
    }

    void vanishedLineDoesNotSpin()
    {
        // The MCU end goes away (simulator ended, adapter unplugged): the link
        // must not busy-loop on the dead line.
        delete sim;
        sim = nullptr;
        QTest::qWait(100);
        // std::clock measures the process's CPU time, so this checks that the link used under 100
        // ms of CPU during the 500 ms wait.
        const std::clock_t c0 = std::clock();
        QTest::qWait(500);
        const double cpuMs = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
        QVERIFY2(cpuMs < 100, qPrintable(QString::number(cpuMs)));
    }
};

QTEST_GUILESS_MAIN(TestKnobPort)
#include "tst_knobport.moc"
