#include "gui/browser/PlatformLoginWindow.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace oa {

void FillWithBrowser(QWidget* window, QWebEngineView* browser, QWebEngineProfile& profile) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    browser->setObjectName(QStringLiteral("超文本浏览框1"));
    browser->setPage(new QWebEnginePage(&profile, browser));
    layout->addWidget(browser);
}

PlatformLoginWindow::PlatformLoginWindow(QWebEngineProfile& profile, const QString& work_bench_url,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("登陆成功后请关闭此窗口！如果两次提示修改失败，登陆后请将窗口最小化。"));
    resize(1010, 600);
    auto* browser = new QWebEngineView(this);
    FillWithBrowser(this, browser, profile);
    browser->load(QUrl(work_bench_url));
}

}  // namespace oa
