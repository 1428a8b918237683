#pragma once
// Entry of a profile name with the knobs: knob 1 picks a character (A..Z, 0..9),
// knob 2 moves the position. The controller changes savefilenum and
// savefilepositon and emits the redraw codes 50 and 51, which the main window
// forwards to slot_revdata().

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;

class ProfileNamePage : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileNamePage(QWidget *parent = nullptr);

    static const QStringList &nameCharacters();

    QLineEdit *nameField() const { return m_field; }
    QString name() const;
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Button 98: empty name, position, character and length 0, savefileflag set.
    void openEntry();
    // Closes the page and clears savefileflag.
    void closeEntry();

public slots:
    // 50: character changed; 51: position moved. False for other codes.
    bool slot_revdata(int code);
    void slot_clear();

signals:
    void accepted();  // connect to slot_saveprofile

private:
    QLineEdit *m_field = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_cancel = nullptr;
};
