// The text layer's repair in a finished PDF, read and appended with qpdf.
#include "printing/library/PrintLibrary.h"

// qpdf: std::shared_ptr throughout, without the transition warnings.
#define POINTERHOLDER_TRANSITION 4

#include <QFile>
#include <algorithm>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <stdexcept>

namespace oa {
namespace {

// The offset the file's last "startxref" names: where its newest cross-reference section starts.
qint64 LastXrefOffset(QFile& file) {
    const qint64 tail = std::min<qint64>(file.size(), 1024);
    file.seek(file.size() - tail);
    const QByteArray end = file.read(tail);
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0) throw std::runtime_error("no startxref");
    bool ok = false;
    const qint64 offset = end.mid(at + 9).trimmed().split('\n').front().trimmed().toLongLong(&ok);
    if (!ok) throw std::runtime_error("unreadable startxref");
    return offset;
}

struct NewStream {
    QPDFObjGen id;
    QByteArray data;
};

// The repaired maps appended to the file as an incremental update: each stream as a new revision of its
// object, a cross-reference section naming them, and a trailer pointing back at the file's own. The pages
// and their content are left as written, so the repair costs the maps, not the file.
QByteArray IncrementalUpdate(QPDF& pdf, const QList<NewStream>& streams, qint64 file_size,
                             qint64 previous_xref) {
    QByteArray update = "\n";
    QList<std::pair<QPDFObjGen, qint64>> offsets;
    for (const NewStream& stream : streams) {
        offsets.append({stream.id, file_size + update.size()});
        update += QByteArray::number(stream.id.getObj()) + ' ' + QByteArray::number(stream.id.getGen()) +
                  " obj\n<< /Length " + QByteArray::number(stream.data.size()) + " >>\nstream\n" +
                  stream.data + "\nendstream\nendobj\n";
    }
    std::sort(offsets.begin(), offsets.end(),
              [](const auto& a, const auto& b) { return a.first.getObj() < b.first.getObj(); });
    const qint64 xref = file_size + update.size();
    update += "xref\n";
    for (const auto& [id, offset] : offsets)
        update += QByteArray::number(id.getObj()) + " 1\n" +
                  QByteArray::number(offset).rightJustified(10, '0') + ' ' +
                  QByteArray::number(id.getGen()).rightJustified(5, '0') + " n \n";
    QPDFObjectHandle trailer = pdf.getTrailer();
    update += "trailer\n<< /Size " + QByteArray::number(trailer.getKey("/Size").getIntValue());
    for (const char* key : {"/Root", "/Info", "/ID"})
        if (trailer.hasKey(key))
            update += QByteArray(" ") + key + ' ' + QByteArray::fromStdString(trailer.getKey(key).unparse());
    update += " /Prev " + QByteArray::number(previous_xref) + " >>\nstartxref\n" + QByteArray::number(xref) +
              "\n%%EOF\n";
    return update;
}

}  // namespace

namespace print_library {

bool RepairToUnicode(const QString& path, const std::function<QByteArray(const QByteArray&)>& rewrite,
                     QString* error) {
    QFile file(path);
    qint64 size = -1;
    try {
        if (!file.open(QIODevice::ReadWrite)) throw std::runtime_error(file.errorString().toStdString());
        // Read from memory: from the file, qpdf seeks and reads once per object, tens of thousands of calls
        // for a few hundred pages.
        const QByteArray content = file.readAll();
        QPDF pdf;
        pdf.processMemoryFile(QFile::encodeName(path).constData(), content.constData(),
                              static_cast<size_t>(content.size()));
        // Only the fonts the pages use: the writer keeps one font object per font, shared by every page.
        QList<NewStream> repaired;
        std::set<QPDFObjGen> seen;
        for (QPDFObjectHandle page : pdf.getAllPages()) {
            QPDFObjectHandle fonts =
                QPDFPageObjectHelper(page).getAttribute("/Resources", false).getKey("/Font");
            if (!fonts.isDictionary()) continue;
            for (const std::string& name : fonts.getKeys()) {
                QPDFObjectHandle cmap = fonts.getKey(name).getKey("/ToUnicode");
                if (!cmap.isStream() || !cmap.isIndirect() || !seen.insert(cmap.getObjGen()).second) continue;
                const std::shared_ptr<Buffer> data = cmap.getStreamData(qpdf_dl_generalized);
                const QByteArray before(reinterpret_cast<const char*>(data->getBuffer()),
                                        static_cast<qsizetype>(data->getSize()));
                const QByteArray after = rewrite(before);
                if (after != before) repaired.append({cmap.getObjGen(), after});
            }
        }
        if (repaired.isEmpty()) return true;
        size = file.size();
        const QByteArray update = IncrementalUpdate(pdf, repaired, size, LastXrefOffset(file));
        file.seek(size);
        if (file.write(update) != update.size() || !file.flush())
            throw std::runtime_error(file.errorString().toStdString());
        return true;
    } catch (const std::exception& e) {
        // A failed append is taken back, so the rendered file stays as it was.
        if (size >= 0) file.resize(size);
        if (error) *error = QStringLiteral("PDF 文字层无法写入：") + QString::fromStdString(e.what());
        return false;
    }
}

}  // namespace print_library
}  // namespace oa
