// The records in which a capture's outcome travels to the overlay page, and their JSON forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/json/codec.hpp"
#include "src/cache/roblox_user.hpp"
#include "src/ocr/username.hpp"

namespace tolvo::overlay {

struct CaptureResult {
  // The best roster match.
  ocr::Candidate candidate;
  // The next matches, in match order.
  std::vector<ocr::Candidate> alternates;
  std::optional<cache::RobloxUser> user;
  std::uint64_t elapsed_ms = 0;
  // The captured area, in global display points.
  ocr::ScreenRect region;

  bool operator==(const CaptureResult&) const = default;
};

// What the overlay shows: a capture under way, its reading, its result, or the user message of its error.
struct OverlayState {
  struct Capturing {
    bool operator==(const Capturing&) const = default;
  };
  struct Analyzing {
    bool operator==(const Analyzing&) const = default;
  };
  struct Done {
    CaptureResult result;
    bool operator==(const Done&) const = default;
  };
  struct Error {
    std::string message;
    bool operator==(const Error&) const = default;
  };

  std::variant<Capturing, Analyzing, Done, Error> stage;

  bool operator==(const OverlayState&) const = default;
};

}  // namespace tolvo::overlay

namespace tolvo::json {

template <>
struct Record<overlay::CaptureResult> {
  static constexpr std::string_view name = "CaptureResult";
  static auto fields() {
    using R = overlay::CaptureResult;
    return std::make_tuple(required("candidate", &R::candidate), required("alternates", &R::alternates),
                           optional("user", &R::user), required("elapsedMs", &R::elapsed_ms),
                           required("region", &R::region));
  }
};

// {"stage":"capturing"}, {"stage":"analyzing"}, {"stage":"error","message":...}, or {"stage":"done"} followed
// by the capture result's keys in the same object. Written only; the page is the one that reads it.
template <>
struct Codec<overlay::OverlayState> {
  static void encode(Writer& w, const overlay::OverlayState& state);
};

}  // namespace tolvo::json
