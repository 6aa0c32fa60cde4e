/*
 * ProgressRun sets up a window-modal progress dialog and fills its RunWatch with two callbacks:
 * one updates the dialog, the other reports a cancel. WindowProgress wraps a caller's label and
 * bar as DownloadProgress callbacks.
 */
#include "gui/shell/ProgressRun.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace oa {

ProgressRun::ProgressRun(QWidget* parent, QString what, QString unit)
    : dialog_(parent), what_(std::move(what)), unit_(std::move(unit)) {
    dialog_.setObjectName(QStringLiteral("进度"));
    dialog_.setWindowTitle(what_);
    dialog_.setCancelButtonText(QStringLiteral("取消"));
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(500);
    // Reaching the maximum neither hides nor resets the dialog; it stays until the ProgressRun is
    // destroyed.
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setValue(0);
    watch_.progress = [this](int done, int total) {
        // A total of 0 becomes a maximum of 1, so the bar has a range and the value is clamped to
        // it. For example, done 0 of 0 shows value 0 of 1, labelled 0 / 0.
        dialog_.setMaximum(std::max(total, 1));
        dialog_.setLabelText(QStringLiteral("%1：%2 / %3 %4").arg(what_).arg(done).arg(total).arg(unit_));
        dialog_.setValue(std::min(done, std::max(total, 1)));
        // Events are processed here so a click on 取消 reaches the dialog while the work runs.
        QCoreApplication::processEvents();
    };
    watch_.stopped = [this] { return dialog_.wasCanceled(); };
}

DownloadProgress WindowProgress(std::function<void(const QString&)> phase, QLabel* counter,
                                QProgressBar* bar) {
    return {std::move(phase), [counter](const QString& text) { counter->setText(text); },
            [bar](int percent) {
                bar->setValue(percent);
                QApplication::processEvents();
            }};
}

}  // namespace oa
