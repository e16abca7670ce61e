// Choosing another of the last capture's names on the card.
#pragma once

#include <optional>
#include <string_view>

#include "src/state/app_state.hpp"

namespace tolvo::overlay {

// The alternate written exactly as `username` becomes the chosen candidate; none leaves the choice as it was.
std::optional<ocr::Candidate> select_alternate(state::AppState& app, std::string_view username);

}  // namespace tolvo::overlay
