#include "cli/CliOutput.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cstdio>

namespace oa {

namespace {

void Line(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void CliOutput::Row(const Fields& fields) const {
    if (json_) {
        QJsonObject object;
        for (const auto& [name, value] : fields) object.insert(name, value);
        Line(QJsonDocument(object).toJson(QJsonDocument::Compact));
        return;
    }
    QStringList values;
    for (const auto& field : fields) values.append(field.second.toVariant().toString());
    Line(values.join(QLatin1Char('\t')).toUtf8());
}

void CliOutput::Failed(const QString& order_number, const QString& reason) const {
    if (json_)
        Row({{QStringLiteral("order"), order_number},
             {QStringLiteral("ok"), false},
             {QStringLiteral("error"), reason}});
}

}  // namespace oa
