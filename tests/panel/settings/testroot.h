#pragma once
// A simulated board root for one test program: set before anything reads the
// board configuration, removed when the program ends.

#include "pagestatefile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

class TestBoardRoot
{
public:
    TestBoardRoot() { qputenv("VOREL_BOARD_ROOT", m_dir.path().toLocal8Bit()); }
    QString path() const { return m_dir.path(); }
    // Forget every settings file: a fresh board.
    void wipeConfig() const
    {
        settings::pagestatefile::discard();
        QDir(m_dir.path() + "/oem/.config").removeRecursively();
    }

private:
    QTemporaryDir m_dir;
};

#define VOREL_TEST_MAIN_WITH_ROOT(AppClass, TestClass)      \
    int main(int argc, char **argv)                         \
    {                                                       \
        TestBoardRoot root;                                 \
        AppClass app(argc, argv);                           \
        TestClass t(root);                                  \
        return QTest::qExec(&t, argc, argv);                \
    }
