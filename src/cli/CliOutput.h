#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <utility>

namespace oa {

// Where a command's results go: a tab-separated line each, or with --json one JSON object per line (JSON
// Lines), so a script reads fields by name and learns why each order failed. Progress and problems go to
// standard error either way.
class CliOutput {
  public:
    using Fields = QList<std::pair<QString, QJsonValue>>;

    explicit CliOutput(bool json = false) : json_(json) {}
    bool Json() const { return json_; }

    // A result row: its values tab-separated, or an object of its fields.
    void Row(const Fields& fields) const;
    // An order that did not get through: with --json an object with its reason ("ok": false); in the text
    // form nothing, the reason having gone to standard error as it happened.
    void Failed(const QString& order_number, const QString& reason) const;

  private:
    bool json_;
};

}  // namespace oa
