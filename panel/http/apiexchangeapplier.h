#pragma once
// The UI-thread side of the API's exchanges: applies camera assignments and
// network changes to the panel's state and settings files, and answers the
// camera-page and network queries. It reaches the window only through
// ApiWindow, so it runs the same under the main window and in tests.

#include "apirecords.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class RequestHandler;

// What the applier needs from the main window. Called on the UI thread.
class ApiWindow
{
public:
    virtual ~ApiWindow() = default;
    virtual bool panelLocked() const = 0;
    // The slot whose button shows the chosen colours.
    virtual int currentSlot() const = 0;
    // Camera button captions: empty means the slot is not set up.
    virtual QString slotCaption(int slot) const = 0;
    virtual void setSlotCaption(int slot, const QString &text) = 0;
    // The in-memory label list and saved-page flags (101 entries each).
    virtual QStringList &slotLabels() = 0;
    virtual QStringList &slotSavedFlags() = 0;
    // An applied assignment ends a pending slot set-up or profile copy.
    virtual void endSetupModes() = 0;
    // The current slot was reassigned (the globals already hold it): close the
    // pop-ups, redraw the status line and values, save the slot's page state
    // and go back to the first menu page.
    virtual void showReassignedCamera() = 0;
    // Network mode or static values changed: leave the network page's edit
    // mode, save the network file, apply it to the interface, redraw.
    virtual void applyNetwork() = 0;
};

class ApiExchangeApplier : public QObject
{
    Q_OBJECT
public:
    // Assignment results wait this long before they are reported.
    static constexpr int kAnswerDelayMs = 200;

    explicit ApiExchangeApplier(ApiWindow *window, QObject *parent = nullptr);

    // Connects both directions with the handler (it must live on this thread).
    void connectTo(RequestHandler *handler);

    // The page of ten slots for Getallocation.
    static Getallocations allocationPage(int group);
    // The network values as the panel holds them now.
    static Networks currentNetwork();

signals:
    void signal_Sendgetdata(QVariant varValue, int type);
    void signal_error(int error);

public slots:
    void slot_Revstructdata(QVariant varValue, int type, int index);
    void slot_dataexchange(int type, int group);

private:
    void assign(const Cameraallocates &a);
    void applyNetworkField(const Networks &n, int field);

    ApiWindow *m_window;
};
