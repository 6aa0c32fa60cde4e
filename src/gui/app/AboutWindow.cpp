#include "gui/app/AboutWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "update/Version.h"

namespace oa {

AboutWindow::AboutWindow(AppSession& session, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于"));
    setModal(true);
    setFixedSize(355, 285);
    auto* picture = Named(new QLabel, QStringLiteral("图片框1"));
    picture->setPixmap(QPixmap(session.run_dir.AboutPicture()));
    picture->setAlignment(Qt::AlignCenter);
    auto* version =
        Named(new QLabel(QStringLiteral("软件版本：  ") + kSoftwareVersion), QStringLiteral("版本标签"));
    auto* site = Named(new QLabel(QStringLiteral("官方网站：<a href=\"%1\">%1</a>")
                                      .arg(session.endpoints.web_site.toHtmlEscaped())),
                       QStringLiteral("超链接框1"));
    site->setTextFormat(Qt::RichText);
    site->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(site, &QLabel::linkActivated, this, [&session](const QString& link) {
        if (session.open_url) session.open_url(QUrl(link));
    });
    auto* ok = Named(new QPushButton(QStringLiteral("确认")), QStringLiteral("确认按钮"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(version);
    layout->addWidget(site);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace oa
