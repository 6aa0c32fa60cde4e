#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `act` once on the next modal window of type T that shows, from inside the event loop that the window
// runs. Keep the object alive until the window has come: Done() says it has. It replaces a timer guessed
// long enough for the window to open.
template <typename T = QWidget>
class OnNextModal {
  public:
    explicit OnNextModal(std::function<void(T*)> act) : act_(std::move(act)) {
        timer_.callOnTimeout([this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<T*>(widget);
                if (!window || !window->isVisible() || !window->isModal()) continue;
                timer_.stop();
                done_ = true;
                act_(window);
                return;
            }
        });
        timer_.start(20);
    }
    bool Done() const { return done_; }

  private:
    std::function<void(T*)> act_;
    QTimer timer_;
    bool done_ = false;
};
