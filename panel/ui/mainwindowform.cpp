/*
 * Builds the main window's fixed widgets in code. setupUi sizes the window to 480 by 850, gives it
 * a bold font and the base stylesheet, and lays out the menu column, the two camera group arrows
 * and four text labels on a central widget. It then attaches an empty menu bar and status bar and
 * hides both. Two local helpers give each menu button and label the same setup, so setupUi only
 * passes names, text and positions. The created widgets are stored in Ui_MainWindow's pointer
 * fields for the window to use once setupUi returns.
 */
#include "mainwindowform.h"

#include "stylesheets.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

namespace {
// Every menu button shares x 410 and a 91 by 51 size, so only y varies; callers space them 70
// pixels apart (270, 340 … 690). NoFocus keeps a tap from taking keyboard focus, and the parent
// widget owns the button.
QPushButton *menuButton(QWidget *parent, const char *name, const char *text, int y)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(410, y, 91, 51);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QString::fromUtf8(style::kMenuNormal));
    return b;
}

// The label starts without text; callers set or change text later through the returned pointer.
QLabel *textLabel(QWidget *parent, const char *name, const QString &style, const QRect &r)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(r);
    l->setStyleSheet(style);
    return l;
}
}  // namespace

void Ui_MainWindow::setupUi(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(480, 850);
    QFont f = window->font();
    // Set on the window so child widgets inherit a bold font unless their own stylesheet sets a
    // weight.
    f.setWeight(75);
    window->setFont(f);
    window->setStyleSheet(QString::fromUtf8(style::kWindow));

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));

    // The menu column sits at the right edge; its buttons reach past the
    // 480-pixel screen like on the board, where only the text part shows.
    wb = menuButton(centralwidget, "wb", "   WB", 270);
    exp = menuButton(centralwidget, "exp", "   Exp", 340);
    zf = menuButton(centralwidget, "zf", "   Z/F", 410);
    osd = menuButton(centralwidget, "osd", "   OSD", 480);
    adv = menuButton(centralwidget, "adv", "   Adv", 550);
    fav = menuButton(centralwidget, "fav", "   Fav", 620);
    // Help gets no text because its look comes entirely from the stylesheet set on the next line,
    // which replaces the helper's kMenuNormal style.
    help = menuButton(centralwidget, "help", "", 690);
    help->setStyleSheet(style::resolved(style::kHelpReleased));
    // Net is built at y 200 like the other buttons but hidden at once, so it takes no visible
    // place until something shows it.
    network = menuButton(centralwidget, "network", "   Net", 200);
    network->hide();

    campagedec = new QPushButton(centralwidget);
    campagedec->setObjectName(QStringLiteral("campagedec"));
    // The decrement arrow sits at the left edge and the increment arrow at x 462, both on the same
    // row at y 80; they show only an icon, with the border removed.
    campagedec->setGeometry(0, 80, 28, 50);
    campagedec->setIcon(QIcon(style::imagePath(QStringLiteral("-07.png"))));
    campagedec->setFocusPolicy(Qt::NoFocus);
    campagedec->setStyleSheet(QStringLiteral("border:none;"));
    campageinc = new QPushButton(centralwidget);
    campageinc->setObjectName(QStringLiteral("campageinc"));
    campageinc->setGeometry(462, 80, 28, 50);
    campageinc->setIcon(QIcon(style::imagePath(QStringLiteral("-08.png"))));
    campageinc->setFocusPolicy(Qt::NoFocus);
    campageinc->setStyleSheet(QStringLiteral("border:none;"));

    // The helper's kStatusGreen style is replaced on the next line by a yellow, centred style, so
    // only the second style takes effect.
    label = textLabel(centralwidget, "label", QString::fromUtf8(style::kStatusGreen), {0, 200, 480, 30});
    label->setStyleSheet(QStringLiteral("color:yellow;border: none; qproperty-alignment: 'AlignCenter';"
                                        "font-weight: bold ;font-size:14px ;"));
    label_2 = textLabel(centralwidget, "label_2",
                        QStringLiteral("color:rgb(0,255,0);border: none; qproperty-alignment: 'AlignCenter';"
                                       "font-weight: bold ;font-size:14px ;"),
                        {140, 8, 200, 24});
    // Placeholder text until the window writes real log text.
    label_2->setText(QStringLiteral("log........."));
    label_3 = textLabel(centralwidget, "label_3",
                        QStringLiteral("color:white;border: none; qproperty-alignment: 'AlignRight|AlignVCenter';"
                                       "font-size:14px ;"),
                        {330, 810, 140, 20});
    // label_4 sits 18 pixels below label_3 with the same right-aligned style, and starts hidden.
    label_4 = textLabel(centralwidget, "label_4",
                        QStringLiteral("color:white;border: none; qproperty-alignment: 'AlignRight|AlignVCenter';"
                                       "font-size:14px ;"),
                        {330, 828, 140, 20});
    label_4->hide();

    // setCentralWidget makes the window the owner of the central widget and of everything parented
    // to it.
    window->setCentralWidget(centralwidget);
    menubar = new QMenuBar(window);
    menubar->setObjectName(QStringLiteral("menubar"));
    window->setMenuBar(menubar);
    statusbar = new QStatusBar(window);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    window->setStatusBar(statusbar);
    // Both stay empty; hidden so the page geometry is measured from the top of the screen.
    menubar->hide();
    statusbar->hide();
}
