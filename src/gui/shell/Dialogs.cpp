#include "gui/shell/Dialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace oa {

QString Dialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter) const {
    if (file_answerer_) return file_answerer_({FileRequest::Kind::kOpen, title, filter});
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString Dialogs::SaveFileName(QWidget* parent, const QString& title, const QString& filter) const {
    if (file_answerer_) return file_answerer_({FileRequest::Kind::kSave, title, filter});
    return QFileDialog::getSaveFileName(parent, title, QString(), filter);
}

bool Dialogs::AskPrinter(QPrinter& printer, QWidget* parent) const {
    if (print_answerer_) return print_answerer_(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace oa
