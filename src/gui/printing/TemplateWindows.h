#pragma once

#include <QDialog>

#include "gui/printing/InteractiveReport.h"
#include "printing/WaybillTemplates.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace oa {

class AppSession;
class ReportDesigner;

// "设计模板": the waybill templates (and the two electronic waybill labels) on the left, the designer on the
// right. The window owns one report object; every template shown is loaded into it, and closing the window
// saves the selected one.
class TemplateDesignWindow : public QDialog {
    Q_OBJECT

  public:
    TemplateDesignWindow(AppSession& session, QWidget* parent = nullptr);

    InteractiveReport& Report() { return report_; }
    ReportDesigner* Designer() const { return designer_; }
    // Refills the list and loads the named template into the report object and the designer, after
    // keeping the edits of the one on show (after "新建模板").
    void ShowTemplate(const QString& name);
    // Saves the template on show and lets it go: nothing is saved over its file until another is loaded.
    void ReleaseLoaded();
    const QString& LoadedName() const { return loaded_; }

    void done(int result) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FillList();
    void LoadSelected();
    // The first template, or an empty page when there is none.
    void ShowFirst();
    void SaveLoaded(bool tell);
    void DeleteSelected();
    void AddBox();
    QString SelectedName() const;
    // The file of a list entry: a waybill template, or an electronic waybill label.
    QString PathOf(const QString& name) const;

    AppSession& session_;
    WaybillTemplates templates_;
    InteractiveReport report_;
    QListWidget* list_;
    ReportDesigner* designer_;
    QString loaded_;  // the template in the report object; empty when none is, so nothing is saved over
};

// "新建模板": a template from the base waybill with the measured size of the carrier's form.
class NewTemplateWindow : public QDialog {
    Q_OBJECT

  public:
    NewTemplateWindow(AppSession& session, TemplateDesignWindow& design, QWidget* parent = nullptr);

  private:
    void Create();

    AppSession& session_;
    TemplateDesignWindow& design_;
    QLineEdit* name_edit_;
    QLineEdit* background_edit_;
    QLineEdit* width_edit_;
    QLineEdit* height_edit_;
    QComboBox* carrier_box_;
};

// "导入模板": copies a template file in and registers its carrier.
class TemplateImportWindow : public QDialog {
    Q_OBJECT

  public:
    TemplateImportWindow(AppSession& session, QWidget* parent = nullptr);

  private:
    void Import();
    void UpdateButton();

    AppSession& session_;
    QLineEdit* path_edit_;
    QComboBox* carrier_box_;
    QPushButton* ok_button_;
};

}  // namespace oa
