#pragma once
// The colour matrix page: shows and edits the matrix mode, the user matrix page
// and, on a user page, gain and hue of six colour axes. Values of each user page
// are kept per camera address in "user matrix page change", together with the
// look of the page's buttons (which is how the page remembers its selection).

#include "matrixform.h"

#include <QTimer>
#include <QWidget>
#include <array>

class QButtonGroup;
class QSettings;
struct Cam_StateInfo;

class matrix : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPages = 6;
    static constexpr int kHoldMs = 2000;
    // Camera addresses that get default groups on first start.
    static constexpr int kDefaultAddresses = 7;

    explicit matrix(QWidget *parent = nullptr);
    ~matrix() override;

    void matrixfirstclickjudget(bool first, int id);
    void usermatrixoffset();
    // Writes the default groups for addresses 1..7, pages 1..6.
    void datadefaultset();
    void datatypechange();
    void setdatatotext();
    void buttongroupadditem();
    void buttongroupset();
    void buttongroupdefaultset();

    // Read access for the window and tests.
    int pageIndex() const { return m_pageIndex; }
    int modeIndex() const { return m_modeIndex; }
    int cameraSlot() const { return m_cameraSlot; }
    const Ui_matrix &form() const { return ui; }
    bool firstOpen() const { return m_firstOpen; }

    const QStringList modeLabels{"Standard", "High Saturation", "FL Light", "CINEMA"};
    const QStringList pageLabels{"Off", "1", "2", "3", "4", "5", "6"};

signals:
    void signal_sendredbluegain(int red, int blue);
    void signal_sendoffset();
    void signal_sendload(int usermatrixid);

public slots:
    void slot_recredbluegain(int red, int blue);
    void slot_reccamdefaultid(int cameradefaultid);
    void slot_useroffset();
    void slot_userload(int usermatrixid);
    void slot_revdatamatrix(int buttonid, bool gainflag);
    void on_usermatrix_clicked();
    void on_mode_clicked();
    void on_quit_clicked();
    void handleKeyEvent(bool isPressed);

private:
    void selectAxis(int axis);  // 0..5, or 6 for the red/blue pair
    void onHoldTimeout();
    void savePage(int page);
    void loadPage(int page);
    void writeGroup(QSettings &s) const;
    void readGroup(QSettings &s);
    void copyValuesToState();
    static Cam_StateInfo *state();
    static void send(int cmd);

    Ui_matrix ui;
    QButtonGroup *m_dataGroup = nullptr;
    QButtonGroup *m_labelGroup = nullptr;
    std::array<QButtonGroup *, Ui_matrix::kAxes> m_axisGroups{};
    QButtonGroup *m_redBlueGroup = nullptr;
    QTimer m_holdTimer;

    int m_pageIndex = 0;
    QString m_pageText;
    int m_modeIndex = 0;
    QString m_modeText;
    std::array<int, Ui_matrix::kAxes> m_gain{};
    std::array<float, Ui_matrix::kAxes> m_hue{};
    int m_redGain = 0;
    int m_blueGain = 0;
    int m_cameraSlot = 0;
    bool m_firstOpen = true;
    bool m_userClick = true;
};
