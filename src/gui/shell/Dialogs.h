#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace oa {

struct FileRequest {
    enum class Kind { kOpen, kSave };
    Kind kind;
    QString title;
    QString filter;
    QString suggested;  // a save dialog's starting path: the documents folder and a file name
};

// Every file and print dialog of the program goes through here, beside the message boxes. Tests install
// answerers, so no test waits on a modal dialog; without one the system's dialogs show.
class Dialogs {
  public:
    // The chosen file's path, or an empty text when the dialog was cancelled.
    using FileAnswerer = std::function<QString(const FileRequest&)>;
    // True to print with the printer as the answerer left it, false to cancel.
    using PrintAnswerer = std::function<bool(QPrinter&)>;

    void SetFileAnswerer(FileAnswerer answerer) { file_answerer_ = std::move(answerer); }
    void SetPrintAnswerer(PrintAnswerer answerer) { print_answerer_ = std::move(answerer); }

    QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) const;
    // Opens in the user's documents folder with suggested_name (a name with the date, say) filled in.
    QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& suggested_name = {}) const;
    // The print dialog over the printer; true when the user chose to print.
    bool AskPrinter(QPrinter& printer, QWidget* parent) const;

  private:
    FileAnswerer file_answerer_;
    PrintAnswerer print_answerer_;
};

}  // namespace oa
