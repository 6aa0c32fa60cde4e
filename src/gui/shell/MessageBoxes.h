#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "common/Notifier.h"

namespace oa {

enum class MessageButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class MessageIcon { kNone, kInformation, kWarning, kCritical, kQuestion };

struct MessageRequest {
    QString text;
    QString title;
    MessageButtons buttons = MessageButtons::kOk;
    MessageIcon icon = MessageIcon::kNone;
    int default_button = 0;
};

// Every message box of the program goes through here. The answer is the number of the pressed button,
// counted from 0 in the order the buttons stand (OK, Cancel / Yes, No, Cancel); closing the box counts as
// the last button. Tests install an answerer, so no test ever blocks on a modal box.
class MessageBoxes : public Notifier {
  public:
    using Answerer = std::function<int(const MessageRequest&)>;

    void SetAnswerer(Answerer answerer) { answerer_ = std::move(answerer); }

    // A plain box owned by the process's first visible top-level window; titled "友情提醒" when no title
    // is given.
    int OwnerMessageBox(const QString& text, MessageButtons buttons = MessageButtons::kOk,
                        const std::optional<QString>& title = std::nullopt);
    // The sibling for boxes that carry an icon and a default button.
    int IconMessageBox(const QString& text, const QString& title, MessageButtons buttons, MessageIcon icon,
                       int default_button = 0);
    // Logic code's messages: a plain box with an OK button.
    void Notify(const QString& text, const QString& title) override;

  private:
    int Show(const MessageRequest& request);
    Answerer answerer_;
};

}  // namespace oa
