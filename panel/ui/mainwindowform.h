#pragma once
// The main window's fixed widgets (menu column, status lines, camera group
// arrows), built in code with their object names.

class QLabel;
class QMainWindow;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QWidget;

struct Ui_MainWindow {
    QWidget *centralwidget = nullptr;
    QPushButton *wb = nullptr;
    QPushButton *exp = nullptr;
    QPushButton *zf = nullptr;
    QPushButton *osd = nullptr;
    QPushButton *adv = nullptr;
    QPushButton *fav = nullptr;
    QPushButton *help = nullptr;
    QPushButton *network = nullptr;
    QPushButton *campageinc = nullptr;
    QPushButton *campagedec = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QStatusBar *statusbar = nullptr;
    QMenuBar *menubar = nullptr;

    void setupUi(QMainWindow *window);
};
