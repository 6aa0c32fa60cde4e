// 打印快递单 opened from the main window's toolbar with eight orders checked, and its 打印预览 up to the
// first page painted, as a seller meets them after the login: the first time in a process and the second
// time. Each run is a process of its own (offscreen, a private print server with OA-PDF and OA-LABEL), so
// whatever loads on first use is in the first figures; medians over the runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <cstdio>

#include "BenchOrders.h"
#include "BenchSupport.h"
#include "common/HeapTuning.h"
#include "config/RunDirectory.h"
#include "gui/app/MainWindow.h"
#include "gui/printing/ReportPreviewWindow.h"
#include "gui/printing/WaybillPrintWindow.h"
#include "gui/shell/AppSession.h"
#include "orders/OrderLists.h"

using namespace oa;

namespace {

constexpr int kRuns = 5;

template <typename T>
T* ShownModal() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<T*>(widget);
        if (window && window->isVisible() && window->isModal() && window->windowHandle() &&
            window->windowHandle()->isExposed())
            return window;
    }
    return nullptr;
}

// Opens the waybill window from the toolbar and its preview; prints the two times in ms. The window's
// own event loops run the measuring.
void OpenOnce(QToolBar* tools, const char* label) {
    QElapsedTimer timer;
    double open_ms = -1, preview_ms = -1;
    bool done = false;
    QTimer poll;
    poll.callOnTimeout([&] {
        if (auto* preview = ShownModal<ReportPreviewWindow>()) {
            if (preview_ms < 0) {
                // The preview paints its first page on its first paint event.
                QApplication::processEvents();
                preview_ms = double(timer.nsecsElapsed()) / 1e6;
                preview->reject();
            }
            return;
        }
        auto* window = ShownModal<WaybillPrintWindow>();
        if (!window) return;
        if (open_ms < 0) {
            QApplication::processEvents();  // the first paint
            open_ms = double(timer.nsecsElapsed()) / 1e6;
            timer.restart();
            // Queued: the preview's own modal loop must not run inside this timer's call.
            QMetaObject::invokeMethod(window->findChild<QPushButton*>(QStringLiteral("打印预览按钮")),
                                      &QPushButton::click, Qt::QueuedConnection);
        } else if (preview_ms >= 0) {
            poll.stop();
            done = true;
            window->reject();
        }
    });
    poll.start(0);
    timer.start();
    tools->actions()[3]->trigger();  // 打快递单, opened once the click is over
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("sample %s_open %.1f\nsample %s_preview %.1f\n", label, open_ms, label, preview_ms);
}

int One() {
    QTemporaryDir dir;
    AppSession session;
    session.run_dir = RunDirectory(dir.filePath(QStringLiteral("run")));
    if (!SeedRunDirectory(session.run_dir.Root(), ShareDirectory(QApplication::applicationDirPath())))
        return 1;
    session.user.user_name = QStringLiteral("seller");
    QDir().mkpath(session.run_dir.UserFolder(session.user.user_name));
    {
        QString error;
        std::unique_ptr<OrderStore> store =
            OrderStore::Open(session.run_dir.UserDatabase(session.user.user_name), &error);
        if (!store || !bench::StoreOrderRows(*store, 0, 40, 40, 1, QDateTime::currentDateTime())) return 1;
    }
    MainWindow main(session);
    main.show();
    while (!main.windowHandle() || !main.windowHandle()->isExposed()) QApplication::processEvents();
    QApplication::processEvents();
    OrderListModel& waiting = main.Lists().List(OrderListId::kWaiting);
    if (waiting.rowCount() < 8) return 1;
    for (int row = 0; row < 8; ++row) waiting.SetChecked(row, true);
    auto* tools = main.findChild<QToolBar*>(QStringLiteral("工具条1"));
    OpenOnce(tools, "first");
    OpenOnce(tools, "second");
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    oa::KeepFreedMemoryForReuse();  // as the programs do
    QTemporaryDir dir;
    const QString print_dir = bench::UsePrivatePrintServer(dir);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (QApplication::arguments().contains(QStringLiteral("--one"))) return One();
    if (!bench::PrintServer(QStringLiteral("start"), print_dir)) {
        std::fprintf(stderr, "the print server did not start\n");
        return 1;
    }
    const auto stop = qScopeGuard([&print_dir] { bench::PrintServer(QStringLiteral("stop"), print_dir); });
    QMap<QString, QList<double>> samples;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QApplication::applicationFilePath(), {QStringLiteral("--one")});
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            std::fprintf(stderr, "the window run failed\n");
            return 1;
        }
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "sample")
                samples[QString::fromUtf8(parts[1])].append(parts[2].toDouble());
        }
    }
    for (const char* what : {"open", "preview"}) {
        const double first = bench::Median(samples.value(QStringLiteral("first_") + QLatin1String(what)));
        const double second = bench::Median(samples.value(QStringLiteral("second_") + QLatin1String(what)));
        std::printf("figure waybill_%s_first_ms %.0f ms\n", what, first);
        std::printf("figure waybill_%s_second_ms %.0f ms\n", what, second);
        std::printf("ratio waybill_%s_first_vs_second %.2f\n", what, first / second);
    }
    return 0;
}
