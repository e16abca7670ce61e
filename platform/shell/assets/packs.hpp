// The packs built into the program (see AssetPack.cmake). Link the library named beside each one.
#pragma once

#include "platform/shell/assets/asset_pack.hpp"

namespace tolvo::shell::packs {

AssetPack web_pages();      // tolvo_shell_web_pages: dist/ at "/" and isolation/ at "/isolation/"
AssetPack shell_scripts();  // tolvo_shell_scripts (linked by tolvo_shell): the page bridge and the hook
AssetPack app_icons();      // tolvo_shell_icons (linked by tolvo_shell): icons/ at "/icons/"

}  // namespace tolvo::shell::packs
