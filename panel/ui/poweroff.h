#pragma once
// The power-off overlay: a black screen that ignores everything except a touch
// held for three seconds, which ends the power-off state.

#include <QTimer>
#include <QWidget>

class poweroff : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHoldMs = 3000;

    explicit poweroff(QWidget *parent = nullptr);

signals:
    // The touch was held for kHoldMs.
    void signal_timeout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onLongPress();

    QTimer m_timer;
};
