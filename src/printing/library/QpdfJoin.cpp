// One print job of several laid-out parts: their pages joined in order with qpdf.
#include "printing/library/PrintLibrary.h"

#define POINTERHOLDER_TRANSITION 4

#include <QFile>
#include <list>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>

namespace oa::print_library {

bool JoinPdfs(const QStringList& parts, const QString& path, QString* error) {
    try {
        // The parts stay open until the joined file is written: their pages are copied as it writes.
        std::list<QPDF> sources;
        QPDF joined;
        joined.emptyPDF();
        QPDFPageDocumentHelper pages(joined);
        for (const QString& part : parts) {
            QPDF& source = sources.emplace_back();
            source.processFile(QFile::encodeName(part).constData());
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(source).getAllPages())
                pages.addPage(page, false);
        }
        const QByteArray target = QFile::encodeName(path + QStringLiteral(".joining"));
        QPDFWriter writer(joined, target.constData());
        writer.write();
        if (!QFile::remove(path) && QFile::exists(path)) throw std::runtime_error("cannot replace the job");
        if (!QFile::rename(QString::fromLocal8Bit(target), path)) throw std::runtime_error("cannot rename");
        return true;
    } catch (const std::exception& e) {
        QFile::remove(path + QStringLiteral(".joining"));
        if (error) *error = QStringLiteral("打印任务无法合并：") + QString::fromStdString(e.what());
        return false;
    }
}

}  // namespace oa::print_library
