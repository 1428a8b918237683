#include "mainwindow.h"
#include "uitestboard.h"

#include <QAbstractButton>
#include <QStackedWidget>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        board = new UiTestBoard;
        window = new MainWindow;
        window->show();
    }
    void cleanupTestCase()
    {
        delete window;
        delete board;
    }

    void constructs()
    {
        QCOMPARE(window->size(), QSize(480, 850));
        QVERIFY(window->pageButton(1000));
        QVERIFY(window->cameraButton(100));
    }

private:
    UiTestBoard *board = nullptr;
    MainWindow *window = nullptr;
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
