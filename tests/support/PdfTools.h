#pragma once

// Reads back what a rendered PDF holds with poppler-utils and zbar-tools, as a user's viewer or scanner
// would.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the PDF in reading order, exactly as a viewer copies it.
inline QString PdfText(const QString& pdf, const QStringList& options = {}) {
    return RunTool(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
}

// The text of a job sent to a printer. Qt writes those itself, so their text layer may name a radical for
// an ideograph (一 as ⼀); they are read folded. Files the program writes read exactly (PdfText).
inline QString PrintJobText(const QString& pdf, const QStringList& options = {}) {
    return PdfText(pdf, options).normalized(QString::NormalizationForm_KC);
}

inline int PdfPageCount(const QString& pdf) {
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

inline int PdfImageCount(const QString& pdf) {
    // pdfimages -list: two header lines, then one line per image.
    const QStringList lines = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return std::max<int>(0, static_cast<int>(lines.size()) - 2);
}

// Where a word stands on page 1, in points from the top-left corner; a null point when it is absent.
inline QPointF PdfWordPosition(const QString& pdf, const QString& word) {
    const QString html = RunTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                  QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    const QRegularExpression pattern(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(3).contains(word))
            return {match.captured(1).toDouble(), match.captured(2).toDouble()};
    }
    return {};
}

// The barcodes zbarimg reads off one page rasterised at 300 dpi, as "TYPE:data" lines.
inline QStringList PdfBarcodes(const QString& pdf, int page, const QString& work_dir) {
    const QString prefix = QDir(work_dir).filePath(QStringLiteral("scan"));
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), pdf, prefix});
    return RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), prefix + QStringLiteral(".png")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
