#pragma once

namespace oa {

class RunDirectory;

// The program as the desktop knows it: the launcher's name (orderassistant.desktop, so the taskbar groups
// its windows under the launcher) and the icon every window and the tray show. Set before the first window.
void SetDesktopIdentity(const RunDirectory& run_dir);

}  // namespace oa
