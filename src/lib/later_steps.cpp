/*
 * Empty bodies, so calling these steps changes nothing and cannot fail.
 */
#include "src/lib/later_steps.hpp"

namespace tolvo {

void create_tray_icon() {}
void create_tray_panel() {}
void ensure_overlay_panel() {}
void register_shortcuts() {}
void start_focus_watcher() {}
void start_recognizer_warmup() {}

}  // namespace tolvo
