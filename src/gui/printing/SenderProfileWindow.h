#pragma once

#include <QDialog>
#include <QMap>

class QComboBox;
class QLineEdit;
class QTextEdit;

namespace oa {

class AppSession;
struct SenderProfile;

// "发件人信息": the user's sender profiles, one per name; typing a new name makes a new one.
class SenderProfileWindow : public QDialog {
    Q_OBJECT
  public:
    explicit SenderProfileWindow(AppSession& session, QWidget* parent = nullptr);

  private:
    void Refill();
    void Show(const QString& name);
    void Save();
    void Remove();

    AppSession& session_;
    QComboBox* names_;
    QMap<QString, QLineEdit*> boxes_;  // by key
};

// The part of the print windows that shows senders: "姓名组合框" with the profiles, the default chosen, and
// "编辑框显示" with the chosen one's text.
class SenderPicker : public QObject {
    Q_OBJECT
  public:
    SenderPicker(AppSession& session, QComboBox* names, QTextEdit* text, QObject* parent);
    // Fill sender list and sender text.
    void Refill();
    SenderProfile Selected() const;

  private:
    void ShowSelected();

    AppSession& session_;
    QComboBox* names_;
    QTextEdit* text_;
};

}  // namespace oa
