/*
 * Checks soft_global_delay in two cases. With 0 it returns at once and runs no events. With a
 * longer delay it blocks its caller for at least that long while still running timers and queued
 * calls.
 */
#include "globals.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

class TestSoftDelay : public QObject
{
    Q_OBJECT
private slots:
    void zeroReturnsAtOnce()
    {
        bool ran = false;
        QTimer::singleShot(0, this, [&ran] { ran = true; });
        QElapsedTimer t;
        t.start();
        soft_global_delay(0);
        QVERIFY(t.elapsed() < 50);
        QVERIFY(!ran);  // no event processing for 0
    }

    void waitsWhileEventsRun()
    {
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        bool queued = false;
        QMetaObject::invokeMethod(this, [&queued] { queued = true; }, Qt::QueuedConnection);
        QElapsedTimer t;
        t.start();
        soft_global_delay(400);
        QVERIFY2(t.elapsed() >= 400, qPrintable(QString::number(t.elapsed())));
        QVERIFY(queued);
        // A 20 ms timer could fire about 20 times in 400 ms; asking for only 5 allows for a slow
        // machine and still proves events run during the wait.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    }
};

QTEST_GUILESS_MAIN(TestSoftDelay)
#include "tst_softdelay.moc"
