/*
 * Each call hands its request to an installed answerer and returns that answer; without an
 * answerer it shows the system dialog.
 */
#include "gui/shell/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace oa {

QString Dialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter) const {
    // Open requests carry an empty suggested path.
    if (file_answerer_) return file_answerer_({FileRequest::Kind::kOpen, title, filter, QString()});
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString Dialogs::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                              const QString& suggested_name) const {
    // The path is built before the answerer is consulted, so an answerer sees the same
    // documents-folder starting path that the real dialog would.
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(suggested_name);
    if (file_answerer_) return file_answerer_({FileRequest::Kind::kSave, title, filter, suggested});
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

bool Dialogs::AskPrinter(QPrinter& printer, QWidget* parent) const {
    // An answerer may fill in the printer's settings, and they are used as left.
    if (print_answerer_) return print_answerer_(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace oa
