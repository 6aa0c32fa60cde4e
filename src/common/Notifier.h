#pragma once

#include <QString>

namespace oa {

// How logic code tells the user something: the windows implement it with a message box, tests with a
// recorder. Logic never shows anything itself.
class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void Notify(const QString& text, const QString& title) = 0;
};

}  // namespace oa
