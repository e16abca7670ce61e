// The updater's settings as this build carries them: the one endpoint, the release public key and the
// running version. Test builds take the public key from TOLVO_TEST_UPDATE_PUBKEY when it is set, so the
// desktop tests can sign packages with a key made at test time; production builds have no such path.
#pragma once

#include "src/updates/update_commands.hpp"

namespace tolvo::updates {

inline constexpr const char* test_public_key_variable = "TOLVO_TEST_UPDATE_PUBKEY";

UpdaterConfig updater_config_from_build();

// The build's settings with the running program's own install tree. Made once at start-up, once this process
// is the one instance; it also removes what an earlier update left beside the install folder (an old tree
// kept for a swap back, an unpacked tree that was never swapped in).
UpdateSetup update_setup_for_running_program();

}  // namespace tolvo::updates
