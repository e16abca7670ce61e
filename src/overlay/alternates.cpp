/*
 * Finds the first alternate whose name equals the given one, case included, and stores it as the
 * chosen candidate; the list of alternates is not changed.
 */
#include "src/overlay/alternates.hpp"

#include <algorithm>

namespace tolvo::overlay {

std::optional<ocr::Candidate> select_alternate(state::AppState& app, std::string_view username) {
  const auto alternates = app.alternates.read();
  auto found = std::find_if(alternates.begin(), alternates.end(),
                            [username](const ocr::Candidate& candidate) { return candidate.username == username; });
  if (found == alternates.end()) return std::nullopt;
  app.chosen.replace(*found);
  return *found;
}

}  // namespace tolvo::overlay
