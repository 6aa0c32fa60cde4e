#include "common/Clock.h"

namespace oa {

QDateTime SystemClock::Now() const {
    return QDateTime::currentDateTime();
}

}  // namespace oa
