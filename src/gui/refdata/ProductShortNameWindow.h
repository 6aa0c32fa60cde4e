#pragma once

#include <QDialog>
#include <QList>

#include "refdata/ProductShortNames.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace oa {

class AppSession;
class OrderStore;

// "宝贝简称管理": the short name of every product, searched, edited in place, derived again by the
// style-number rule, read from the seller's products for sale, deleted; the mirror file follows when the
// window closes.
class ProductShortNameWindow : public QDialog {
    Q_OBJECT
  public:
    ProductShortNameWindow(AppSession& session, OrderStore& store, QWidget* parent = nullptr);

    // The in-place editor over the short name of the row at the point (viewport coordinates); false when no
    // row is there.
    bool OpenEditor(const QPoint& point);
    void DeleteSelected();
    void DeleteAll();
    void Rematch();
    void Download(bool replace);
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Show(const QList<ProductShortName>& rows);
    void Fill();
    void Search(const QString& text);
    void StoreEdit();
    QList<ProductShortName> Shown() const;
    bool Ask(const QString& question);

    AppSession& session_;
    OrderStore& store_;
    int edited_row_ = -1;

    QLineEdit* search_;
    QTreeWidget* list_;
    QLineEdit* editor_;
    QProgressBar* progress_;
    QLabel* progress_text_;
    QList<QPushButton*> buttons_;
};

}  // namespace oa
