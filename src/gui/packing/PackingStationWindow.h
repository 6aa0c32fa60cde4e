#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

#include "gui/shell/Sound.h"
#include "packing/PackingBench.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;

namespace oa {

class AppSession;
class OrderStore;
class PackingShipper;

// "扫描验货发货": the packing bench. The scan box keeps the focus; a scanner types a label's number or a
// product's code and Enter. The parcel shows large enough to read at arm's length; every check that stops
// it shows a red banner with a sound and a flash. A checked parcel joins the queue the shipper sends in
// the background, and today's parcels list what became of each.
class PackingStationWindow : public QDialog {
    Q_OBJECT
  public:
    PackingStationWindow(AppSession& session, OrderStore& store, PackingShipper& shipper,
                         QWidget* parent = nullptr);
    ~PackingStationWindow() override;

    const PackingVerdict& LastVerdict() const { return last_; }
    // Today's parcels read again from the store.
    void FillToday();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void Scanned();
    void Handle(const QString& text);
    void CheckHighlighted();
    void Show(const PackingVerdict& verdict);
    void ShowParcel();
    void Acknowledge();
    void SettingsChanged();
    PackingBench::Context BenchContext();

    AppSession& session_;
    OrderStore& store_;
    PackingShipper& shipper_;
    std::unique_ptr<PackingBench> bench_;
    PackingVerdict last_;
    QStringList pending_;  // scans that came while a check asked the platform
    bool busy_ = false;

    QLineEdit* scan_box_;
    QLabel* banner_;
    QLabel* receiver_;
    QLabel* messages_;
    QTableWidget* lines_;
    QPushButton* check_line_;
    QTableWidget* today_;
    QPushButton* acknowledge_;
    QCheckBox* label_only_;
    QSlider* volume_;
    std::unique_ptr<Sound> ok_sound_;
    std::unique_ptr<Sound> error_sound_;
    QTimer* flash_;
    int flashes_left_ = 0;
};

}  // namespace oa
