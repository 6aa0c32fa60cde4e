#pragma once

#include <QObject>
#include <QSet>

#include "config/RunDirectory.h"

namespace oa {

// Every window of the program (its dialogs and the bench) opens where and as large as the seller left it on
// this station: watching the application's events, a window's geometry is restored when it first shows and
// kept when it hides, under its class's name in the station's settings. The main window keeps its own (it
// is saved as the program ends); message boxes, file dialogs and progress are Qt's and left to Qt.
class WindowGeometryKeeper : public QObject {
    Q_OBJECT
  public:
    explicit WindowGeometryKeeper(const RunDirectory& run_dir, QObject* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    RunDirectory run_dir_;
    QSet<QObject*> restored_;
};

}  // namespace oa
