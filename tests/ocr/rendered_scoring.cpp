/*
 * Scores a capture reader against tags whose text and drawn place are known. Each capture is read
 * once, and candidates are then collected from those same readings for different pointer
 * positions: on the capture's target tag, to judge what was read and how it ranks, and on each tag
 * in turn, to judge whether it would come first. A name falls into the closest class that fits,
 * from exact through letter case to look-alikes, and the summary adds these classes up.
 */
#include "tests/ocr/rendered_scoring.hpp"

#include <cstdio>
#include <optional>

#include "src/detect/roster_match.hpp"
#include "src/ocr/username.hpp"

namespace tolvo::ocr::testing {
namespace {

// The closest level at which the roster match takes some candidate for the name; nothing when further off.
std::optional<detect::MatchLevel> best_roster_level(const std::vector<Candidate>& candidates, const std::string& name) {
  std::optional<detect::MatchLevel> best;
  for (const Candidate& c : candidates) {
    const auto level = detect::name_match_level(c.username, name);
    // One-edit matches are too loose to count as read. The comparison relies on MatchLevel listing
    // closer levels first.
    if (level && *level != detect::MatchLevel::OneEdit && (!best || *level < *best)) best = level;
  }
  return best;
}

bool contains(const ScreenRect& box, double x, double y) {
  // The right and bottom edges are outside, so a box at x = 10 of width 5 holds 14.9 but not 15.
  return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

// The candidate that spells the tag exactly and was read where the tag is drawn.
const Candidate* exact_candidate(const std::vector<Candidate>& candidates, const NameTag& tag, const InkBox& ink) {
  // The result points into `candidates`, so that vector must outlive it.
  for (const Candidate& c : candidates)
    if (c.username == tag.text && contains(c.bbox, ink.centre_x(), ink.centre_y())) return &c;
  return nullptr;
}

std::vector<Candidate> candidates_pointing_at(const std::vector<paddle::Reading>& readings, const InkBox& ink,
                                              const image::RgbImage& image) {
  // The cast drops the fraction: a centre at 57.5 points at pixel 57.
  return collect_candidates(readings, static_cast<std::int32_t>(ink.centre_x()), static_cast<std::int32_t>(ink.centre_y()),
                            image.width, image.height);
}

std::string percent(int part, int whole) {
  char text[32];
  // An empty set prints 0.0% instead of dividing by zero; 100.0 keeps the division in floating
  // point.
  std::snprintf(text, sizeof text, "%.1f%%", whole ? 100.0 * part / whole : 0.0);
  return text;
}

}  // namespace

Result<ReadingFigures, std::string> score_rendered_set(const std::vector<RenderedCapture>& set, const CaptureReader& read) {
  ReadingFigures f;
  for (const RenderedCapture& capture : set) {
    auto readings = read(capture.image);
    // One failed capture ends the scoring and discards the figures so far, as shares of a partial
    // set would mislead.
    if (!readings) return Err(fmt_app_error(readings.error()));
    std::string got;
    for (const auto& r : *readings) got += " '" + r.text + "'";
    // `ink` runs parallel to `tags`: entry i is where tag i was drawn.
    const auto on_target = candidates_pointing_at(*readings, capture.ink[capture.target], capture.image);
    for (std::size_t i = 0; i < capture.tags.size(); ++i) {
      const NameTag& tag = capture.tags[i];
      ++f.names;
      const auto on_this = candidates_pointing_at(*readings, capture.ink[i], capture.image);
      const bool first = !on_this.empty() && on_this.front().username == tag.text;
      if (first) ++f.first_exactly;
      // Looked up with the pointer on the target, not on this tag; only `first` above depends on
      // pointing at the tag itself.
      if (exact_candidate(on_target, tag, capture.ink[i])) {
        ++f.read_exactly;
        if (!first) f.not_first.push_back(tag.text + " came after " + (on_this.empty() ? "nothing" : on_this.front().username) +
                                          ", read as" + got);
        continue;
      }
      const auto level = best_roster_level(on_target, tag.text);
      // An empty level equals neither value, so such a name is counted in no class.
      if (level == detect::MatchLevel::Exact) ++f.but_for_case;
      else if (level == detect::MatchLevel::LookAlike) ++f.look_alike;
      // Names matched by case or look-alikes are listed too, so there is one entry for each name
      // not read exactly.
      f.misses.push_back(tag.text + " (" + tag.font + " " + std::to_string(tag.pixel_size) + "px) read as" + got);
    }

    // A name split in two readings offers both joins ("a_b" and "ab") from the same box; which one is the
    // player's is for the server's roster to say, so ranking first means coming from the pointed readings.
    const NameTag& target = capture.tags[capture.target];
    const Candidate* pointed = exact_candidate(on_target, target, capture.ink[capture.target]);
    // A target that was misread is left out, so ranked_first against pointed measures the ranking
    // alone.
    if (!pointed) continue;
    ++f.pointed;
    // There is a front element, because `pointed` was found in this same list.
    const Candidate& first = on_target.front();
    if (first.raw == pointed->raw && first.bbox == pointed->bbox) ++f.ranked_first;
    else f.rank_failures.push_back("pointer on " + target.text + " ranked " + first.username + " first");
  }
  return f;
}

std::string figures_summary(const ReadingFigures& f) {
  // The shares are cumulative: 462 exact, 10 by case and 22 by look-alikes print as 462, 472 and
  // 494.
  const int with_case = f.read_exactly + f.but_for_case, with_look_alikes = with_case + f.look_alike;
  return "read exactly " + std::to_string(f.read_exactly) + " of " + std::to_string(f.names) + " (" +
         percent(f.read_exactly, f.names) + "), first candidate " + std::to_string(f.first_exactly) + " (" +
         percent(f.first_exactly, f.names) + "), but for case " + std::to_string(with_case) + " (" +
         percent(with_case, f.names) + "), but for look-alikes " + std::to_string(with_look_alikes) + " (" +
         percent(with_look_alikes, f.names) + "); pointed name ranked first " + std::to_string(f.ranked_first) + " of " +
         std::to_string(f.pointed);
}

}  // namespace tolvo::ocr::testing
