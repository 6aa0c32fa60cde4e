#pragma once

namespace oa {

class AppSession;

// The update check: at start-up it says nothing when the program is current; asked for ("在线升级") it says
// so. A newer version is installed, after the seller agrees, by the signed updater, and the program ends so
// the updater can start the new one.
void CheckForUpdate(AppSession& session, bool asked);

}  // namespace oa
