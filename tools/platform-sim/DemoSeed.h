#pragma once

#include <string>

#include "Json.h"

namespace sim {

// A believable shop: a few hundred orders over the last 60 days, multi-line orders, buyers ordering twice
// to the same address, refunds, and products whose titles carry style numbers. The same every run but
// for the dates, which are relative to now.
JsonPtr MakeDemoSeed(int port);

}  // namespace sim
