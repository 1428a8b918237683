/*
 * Shows an overlay where a profile name is spelled with the knobs into a read-only field. The
 * globals savefilenum and savefilepositon pick the character index and the position. slot_revdata
 * applies them on code 50, writing the character, or 51, moving and taking up the character under
 * the cursor. openEntry resets those globals and raises savefileflag, and closeEntry lowers it.
 * Accept only emits accepted() and leaves the page open.
 */
#include "profilenamepage.h"

#include "board.h"
#include "globals.h"
#include "overlaywidgets.h"
#include "uiglobals.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {
// The image is scaled to w by h. If it fails to load, the label stays empty instead of showing a
// null pixmap.
void icon(QWidget *parent, const QString &image, int x, int y, int w, int h)
{
    auto *l = new QLabel(parent);
    l->setGeometry(x, y, w, h);
    const QPixmap pm(board::path(image));
    if (!pm.isNull())
        l->setPixmap(pm.scaled(w, h));
}
}  // namespace

ProfileNamePage::ProfileNamePage(QWidget *parent) : QWidget(parent)
{
    overlay::makeOverlay(this);
    overlay::label(this, QStringLiteral("Creat a name for saving the profile"), QRect(40, 30, 401, 21), 16);
    overlay::label(this, QStringLiteral("Profile Name："), QRect(20, 120, 141, 21), 16, false);
    m_field = new QLineEdit(this);
    m_field->setGeometry(170, 120, 121, 21);
    m_field->setStyleSheet(QStringLiteral("color:white; border: none; font-weight: bold ;font-size:16px; "));
    m_field->setReadOnly(true);  // only the knobs write the name
    overlay::label(this, QStringLiteral("select letter/digit"), QRect(20, 180, 141, 21), 14, false);
    overlay::label(this, QStringLiteral("go next/prev char"), QRect(270, 180, 161, 21), 14, false);
    icon(this, QStringLiteral("/opt/UI/-04.png"), 166, 175, 38, 31);
    icon(this, QStringLiteral("/opt/UI/-03.png"), 226, 175, 31, 38);
    m_clear = overlay::button(this, QStringLiteral("Clear"), QRect(330, 100, 101, 51));
    m_accept = overlay::button(this, QStringLiteral("Accept"), QRect(70, 290, 131, 71));
    m_cancel = overlay::button(this, QStringLiteral("Cancel"), QRect(260, 290, 131, 71));
    connect(m_clear, &QPushButton::clicked, this, &ProfileNamePage::slot_clear);
    connect(m_accept, &QPushButton::clicked, this, &ProfileNamePage::accepted);
    connect(m_cancel, &QPushButton::clicked, this, &ProfileNamePage::closeEntry);
}

const QStringList &ProfileNamePage::nameCharacters()
{
    // Built once, on first use: 36 entries, with "A" at 0, "Z" at 25, "0" at 26 and "9" at 35.
    static const QStringList chars = [] {
        QStringList l;
        for (char c = 'A'; c <= 'Z'; ++c)
            l << QString(QLatin1Char(c));
        for (char c = '0'; c <= '9'; ++c)
            l << QString(QLatin1Char(c));
        return l;
    }();
    return chars;
}

QString ProfileNamePage::name() const
{
    return m_field->text();
}

void ProfileNamePage::openEntry()
{
    m_field->clear();
    // Position, character index and length all reset, so the first code 50 writes "A" at position
    // 0.
    savefilepositon = savefilenum = savefilelinelength = 0;
    m_field->setCursorPosition(0);
    show();
    m_field->setFocus();
    savefileflag = true;
}

void ProfileNamePage::closeEntry()
{
    close();
    savefileflag = false;
}

void ProfileNamePage::slot_clear()
{
    // savefilenum is left as it was, so the next code 50 writes the character last chosen.
    m_field->clear();
    savefilepositon = 0;
    m_field->setCursorPosition(0);
    savefilelinelength = 0;
}

bool ProfileNamePage::slot_revdata(int code)
{
    const QStringList &chars = nameCharacters();
    QString text = m_field->text();
    if (code == 50) {
        // Records the length before this write, so appending a character still leaves the old
        // length here.
        savefilelinelength = text.size();
        // A position past the end appends. Example: text "AB", savefilepositon 5 and savefilenum 2
        // give pos 2 and "C", so the text becomes "ABC".
        const int pos = qBound(0, savefilepositon, text.size());
        // The index is clamped to 0..35, so an out-of-range savefilenum writes "A" or "9" instead
        // of an empty string.
        const QString c = chars.value(qBound(0, savefilenum, int(chars.size()) - 1));
        if (pos < text.size())
            text.replace(pos, 1, c);
        else
            text.append(c);
        m_field->setText(text);
        m_field->setCursorPosition(pos);
        return true;
    }
    if (code == 51) {
        const int pos = qBound(0, savefilepositon, text.size());
        // Moving onto an existing character makes it the knob's starting point: for "K7" at
        // position 1, "7" gives index 33. Past the end, or on a character not in the list (indexOf
        // -1), the index becomes 0.
        savefilenum = pos < text.size() ? qMax(0, int(chars.indexOf(text.mid(pos, 1)))) : 0;
        m_field->setCursorPosition(pos);
        return true;
    }
    return false;
}
