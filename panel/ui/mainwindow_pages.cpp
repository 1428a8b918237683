// Page buttons, the 25 position stacks, page switching and the Fav layout.
#include "mainwindow.h"

#include "globals.h"
#include "mainwindowform.h"
#include "networkpage.h"
#include "stylesheets.h"
#include "uiglobals.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalMapper>
#include <QStackedWidget>

using namespace pagemodel;

namespace {
// Shared by every profile radio button and check box built in buttoncreate; a checked indicator
// turns from black to white.
constexpr char kIndicatorStyle[] =
    "QRadioButton, QCheckBox {color:white; font-size:16px; font-weight: bold;}"
    "QRadioButton::indicator, QCheckBox::indicator {width:20px; height:20px; border:2px solid white;"
    " background-color:black;}"
    "QRadioButton::indicator:checked, QCheckBox::indicator:checked {background-color:white;}";
// White, centred, bold text used for every fixed page label except the link message.
constexpr char kLabelStyle[] =
    "color:white;border: none; qproperty-alignment: 'AlignCenter';font-weight: bold ;font-size:16px ;";
// Orange variant, used for the LabelLinkMessage label and for the load-and-sync notice.
constexpr char kMessageStyle[] =
    "color:rgb(255,140,0);border: none; qproperty-alignment: 'AlignCenter';font-weight: bold ;"
    "font-size:16px ;";

// Moves a widget into `stack` at `index`. A widget taken out of another stack
// leaves a blank in its place, so that stack's pages keep their indices.
void insertInto(QStackedWidget *stack, int index, QWidget *w)
{
    // A widget already in a stack has that stack as its parent widget. Any other parent, or none,
    // skips the blank-filling step and the widget is only inserted.
    if (auto *old = qobject_cast<QStackedWidget *>(w->parentWidget())) {
        const int at = old->indexOf(w);
        old->removeWidget(w);
        // If indexOf gives -1, no blank is needed because no page index was vacated.
        if (at >= 0) {
            auto *blank = new QWidget;
            blank->setStyleSheet(QStringLiteral("background-color:transparent;"));
            old->insertWidget(at, blank);
        }
    }
    // The index is clamped, so a position past the end appends. For example, with 3 pages and
    // index 7 the widget lands at index 3, and its page number and stack index then differ.
    stack->insertWidget(qMin(index, stack->count()), w);
}
}  // namespace

// Every label is created hidden on the central widget and only becomes visible through a position
// stack. buttoncreate reads fixedLabels and pictureLabels by index, so this must run first.
// Otherwise QList::value returns null for those entries and they are skipped.
void MainWindow::labelcreate()
{
    for (int id = 0; id < LabelCount; ++id) {
        auto *l = new QLabel(labelText(id), ui->centralwidget);
        l->setObjectName(QStringLiteral("pageLabel%1").arg(id));
        // Only the link-message label gets the orange style; buttonstate(121) later writes the
        // search notice into it.
        l->setStyleSheet(QString::fromUtf8(id == LabelLinkMessage ? kMessageStyle : kLabelStyle));
        l->setWordWrap(true);
        l->hide();
        fixedLabels << l;
    }
    for (int id = 0; id < PictureCount; ++id) {
        auto *l = new QLabel(ui->centralwidget);
        l->setObjectName(QStringLiteral("pagePicture%1").arg(id));
        l->setStyleSheet(QStringLiteral("border: none;"));
        l->setAlignment(Qt::AlignCenter);
        l->setPixmap(QPixmap(style::imagePath(pictureFile(id))));
        l->hide();
        pictureLabels << l;
    }
    // There is a single combo box. Every Combo page entry resolves to it, so a second entry moves
    // it and leaves a blank where it was.
    ipSearchList = new QComboBox(ui->centralwidget);
    ipSearchList->setObjectName(QStringLiteral("ipSearchList"));
    ipSearchList->setStyleSheet(QStringLiteral("color:white; background-color:black; font-size:16px;"
                                               "border:2px solid rgb(200, 200, 200);"));
    ipSearchList->hide();
    loadSyncNotice = new QLabel(QStringLiteral("Load and Sync in progress"), ui->centralwidget);
    loadSyncNotice->setObjectName(QStringLiteral("loadSyncNotice"));
    // Fixed geometry on the central widget and in no stack, so pagechoose never shows or hides it.
    loadSyncNotice->setGeometry(90, 250, 300, 90);
    loadSyncNotice->setStyleSheet(QString::fromUtf8(kMessageStyle));
    loadSyncNotice->hide();
}

// Resets the camera model to the first entry of modelNames1 and puts literal placeholder strings
// in resolution and framerate.
void MainWindow::labelinit()
{
    cammodel = modelNames1.front();
    resolution = QStringLiteral("no");
    framerate = QStringLiteral("format");
}

// Builds every page button, the profile radio and check boxes, and the position-stack contents. At
// the end it hands the network mode button over. Labels, the combo and networkPage must already
// exist.
void MainWindow::buttoncreate()
{
    // Buttons that no page shows stay with this hidden holder.
    auto *spare = new QWidget(ui->centralwidget);
    spare->setObjectName(QStringLiteral("spareButtons"));
    spare->hide();
    // Kept so placeOnPage can park displaced widgets here, alive but out of view.
    spareHolder = spare;

    // Every id up to kPageButtonCount - 1 gets a button. Only ids up to kWiredButtonLast get
    // initial styling and a click route to handleButton. Higher ids keep default looks and do
    // nothing when clicked.
    for (int id = 0; id < kPageButtonCount; ++id) {
        auto *b = new QPushButton(spare);
        b->setObjectName(QStringLiteral("Button%1").arg(id));
        b->setFocusPolicy(Qt::NoFocus);
        // The group id is the button number that every other method uses to find the button.
        buttonGroup->addButton(b, id);
        if (id <= kWiredButtonLast) {
            buttoninit(id);
            // clicked goes to map, then mappedInt, then handleButton, which is connected further
            // down once all mappings exist.
            connect(b, &QPushButton::clicked, buttonMapper, qOverload<>(&QSignalMapper::map));
            buttonMapper->setMapping(b, id);
        }
    }

    // Non-exclusive, so several profile check boxes can be checked together.
    profileCheckGroup->setExclusive(false);
    for (int i = 0; i < kProfileSlots; ++i) {
        auto *r = new QRadioButton(spare);
        r->setObjectName(QStringLiteral("radiobutton%1").arg(i));
        r->setStyleSheet(QString::fromUtf8(kIndicatorStyle));
        r->setFocusPolicy(Qt::NoFocus);
        profileRadioGroup->addButton(r, i);
        auto *c = new QCheckBox(spare);
        c->setObjectName(QStringLiteral("checkbox%1").arg(i));
        c->setStyleSheet(QString::fromUtf8(kIndicatorStyle));
        c->setFocusPolicy(Qt::NoFocus);
        // Check boxes start disabled and cannot be clicked until something enables them.
        c->setEnabled(false);
        profileCheckGroup->addButton(c, i);
    }
    // After any check-box click, button 101 is enabled with the normal style if at least one box
    // is checked. With all boxes unchecked it is greyed and disabled.
    connect(profileCheckGroup, &QButtonGroup::idClicked, this, [this](int) {
        bool any = false;
        for (QAbstractButton *b : profileCheckGroup->buttons())
            any = any || b->isChecked();
        setButton(101, any ? style::kNormal : style::kUnavailable, any);
    });

    // Filler buttons use ids 250 + kFillersPerPosition * k + j. For position k, that is the block
    // starting at 250 + k * kFillersPerPosition. They are added before any page entry, so the
    // later insertions at page numbers land among or ahead of them.
    for (int k = 0; k < kPositionCount; ++k) {
        for (int j = 0; j < kFillersPerPosition; ++j)
            slotStacks[k]->addWidget(buttonGroup->button(250 + kFillersPerPosition * k + j));
    }
    connect(buttonMapper, &QSignalMapper::mappedInt, this, &MainWindow::handleButton);

    // Pages are filled in ascending order, each entry inserted at its page number. Entries whose
    // widget resolves to null are skipped: unknown ids, labels beyond the lists, or External
    // entries with no network page.
    for (int page = 0; page < kPageCount; ++page) {
        for (const Entry &e : pageEntries(page)) {
            QWidget *w = nullptr;
            switch (e.kind) {
            case EntryKind::Button:
                w = buttonGroup->button(e.index);
                break;
            case EntryKind::Radio:
                w = profileRadioGroup->button(e.index);
                break;
            case EntryKind::Check:
                w = profileCheckGroup->button(e.index);
                break;
            case EntryKind::Label:
                w = fixedLabels.value(e.index);
                break;
            case EntryKind::Picture:
                w = pictureLabels.value(e.index);
                break;
            case EntryKind::Combo:
                w = ipSearchList;
                break;
            case EntryKind::External:
                w = networkPage ? networkPage->widgetAt(e.index) : nullptr;
                break;
            }
            if (w)
                insertInto(slotStacks[e.position], page, w);
        }
    }
    // The knob read-outs sit at index 1 of their positions; pagechoose keeps them there.
    for (int i = 0; i < 4; ++i)
        insertInto(slotStacks[kKnobPositions[i]], 1, buttonGroup->button(kKnobButtons[i]));
    // The mode button is passed over only after the layout loops, so it already sits in its final
    // stack.
    if (networkPage)
        networkPage->setModeButton(buttonGroup->button(::NetworkPage::kModeButtonId));
}

// Replaces whatever position `position` shows at index `page`. The old widget is hidden and
// reparented to spareHolder rather than deleted. Removing it and inserting at the same index keeps
// every other page's index unchanged. Bad positions, a null widget, or the widget already being
// there make this a no-op.
void MainWindow::placeOnPage(int page, int position, QWidget *widget)
{
    if (position < 0 || position >= kPositionCount || !widget)
        return;
    QStackedWidget *stack = slotStacks[position];
    // QStackedWidget::widget returns null for an index past the end. The insert below then appends
    // via insertInto's clamp.
    if (stack->widget(page) == widget)
        return;
    if (QWidget *old = stack->widget(page)) {
        stack->removeWidget(old);
        old->hide();
        old->setParent(spareHolder);
    }
    insertInto(stack, page, widget);
}

// Positions 10 to 13 always show index 1, where buttoncreate inserts the knob read-outs. On the
// Fav page, positions 0 and 1 show indices 2 and 1. Every other position shows index `page`. For
// example, page 3 sets positions 10 to 13 to 1 and all others to 3.
void MainWindow::pagechoose(int page)
{
    for (int k = 0; k < kPositionCount; ++k) {
        int index = page;
        if (k >= 10 && k <= 13)
            index = 1;
        else if (page == FavPage && k == 0)
            index = 2;
        else if (page == FavPage && k == 1)
            index = 1;
        slotStacks[k]->setCurrentIndex(index);
    }
    // Render code and favpagestate read shownPage to know which page is up.
    shownPage = page;
}

// Rebuilds knobButtons from scratch: the fixed lists first, then one entry per Fav knob. A Fav
// function f pairs with read-out f - kFavReadoutOffset. The WB gain function (21 or 22) and its
// value (19 or 20) are appended last. With three favourites on knob 1, selection 4 therefore picks
// button 21.
void MainWindow::connecttobuttongroup()
{
    // Clearing first matters because lookups return the first matching menu and knob, so stale
    // entries would shadow new ones.
    knobButtons.clear();
    for (const KnobList &l : fixedKnobLists()) {
        KnobButtons kb{l.menu, l.knob, {}, {}};
        for (int id : l.functions)
            kb.functions << buttonGroup->button(id);
        for (int id : l.readouts)
            kb.readouts << buttonGroup->button(id);
        knobButtons << kb;
    }
    for (int knob = 1; knob <= 2; ++knob) {
        const QList<int> &favs = knob == 1 ? fav1ids : fav2ids;
        KnobButtons kb{FavPage, knob, {}, {}};
        for (int f : favs) {
            kb.functions << buttonGroup->button(f);
            kb.readouts << buttonGroup->button(f - kFavReadoutOffset);
        }
        kb.functions << buttonGroup->button(knob == 1 ? 21 : 22);
        kb.readouts << buttonGroup->button(knob == 1 ? 19 : 20);
        knobButtons << kb;
    }
}

// Places up to three favourites per knob on the Fav page, each value button at valuePos and name
// button at namePos. Favourites past the third are left unplaced but still enter the knob lists
// rebuilt below.
void MainWindow::favpagestate()
{
    for (int knob = 1; knob <= 2; ++knob) {
        const QList<int> &favs = knob == 1 ? fav1ids : fav2ids;
        for (int i = 0; i < favs.size() && i < 3; ++i) {
            const FavPlace place = favPositions(knob, i);
            const int f = favs.at(i);
            placeOnPage(FavPage, place.valuePos, buttonGroup->button(f - kFavReadoutOffset));
            placeOnPage(FavPage, place.namePos, buttonGroup->button(f));
        }
    }
    connecttobuttongroup();
    // Re-applied only when Fav is showing, since insertions can change which widget a stack
    // currently shows.
    if (shownPage == FavPage)
        pagechoose(FavPage);
}

// Linear search returning the first entry for the menu and knob. When there is none, a static
// empty list is returned so the reference stays valid. References into knobButtons become stale
// when connecttobuttongroup rebuilds it.
const QList<QAbstractButton *> &MainWindow::knobFunctions(int menu, int knob) const
{
    static const QList<QAbstractButton *> none;
    for (const KnobButtons &kb : knobButtons) {
        if (kb.menu == menu && kb.knob == knob)
            return kb.functions;
    }
    return none;
}

// Same lookup as knobFunctions, returning the paired read-outs.
const QList<QAbstractButton *> &MainWindow::knobReadouts(int menu, int knob) const
{
    static const QList<QAbstractButton *> none;
    for (const KnobButtons &kb : knobButtons) {
        if (kb.menu == menu && kb.knob == knob)
            return kb.readouts;
    }
    return none;
}

// Null for an id that has no button in the group.
QAbstractButton *MainWindow::pageButton(int id) const
{
    return buttonGroup->button(id);
}

QAbstractButton *MainWindow::cameraButton(int id) const
{
    return camButtonGroup->button(id);
}

QPushButton *MainWindow::menuButton(int id) const
{
    // Null when the id is unknown or that menu button is not a QPushButton.
    return qobject_cast<QPushButton *>(menuGroup->button(id));
}
