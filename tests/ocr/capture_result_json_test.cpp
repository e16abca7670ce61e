/*
 * Pins the JSON text of overlay states, including key names, key order and nulls for absent
 * values. The tests build states around candidate() and compare what json::write returns, as a
 * whole string or by searching for a fragment when only part of it matters. The last test leaves
 * JSON aside and checks that copied states are independent.
 */
#include <gtest/gtest.h>

#include <limits>

#include "src/overlay/capture_result.hpp"

namespace tolvo::overlay {
namespace {

// The fractions used are exact in binary, so they print as 0.125 and 0.75 without rounding digits.
// The raw text gets an added dot so that swapping it with the name would show.
ocr::Candidate candidate(std::string name, float score = 0.75f) {
  return {name, name + ".", {4, -2, 30, 12}, 0.125f, score, false};
}

TEST(OverlayStateJson, StagesWithoutAResult) {
  EXPECT_EQ(json::write(OverlayState{OverlayState::Capturing{}}), R"({"stage":"capturing"})");
  EXPECT_EQ(json::write(OverlayState{OverlayState::Analyzing{}}), R"({"stage":"analyzing"})");
  EXPECT_EQ(json::write(OverlayState{OverlayState::Error{"No username found near the cursor."}}),
            R"({"stage":"error","message":"No username found near the cursor."})");
}

TEST(OverlayStateJson, DoneInlinesTheResultWithNullsForAbsentValues) {
  // Negative coordinates, in the box and in the region, must keep their sign.
  CaptureResult result{candidate("Player_1"), {candidate("Player1", 0.5f)}, std::nullopt, 0, {-1920, 40, 300, 100}};
  EXPECT_EQ(json::write(OverlayState{OverlayState::Done{result}}),
            R"({"stage":"done","candidate":{"username":"Player_1","raw":"Player_1.","bbox":{"x":4,"y":-2,"width":30,)"
            R"("height":12},"centreDistance":0.125,"fromMention":false,"score":0.75},"alternates":[{"username":"Player1",)"
            R"("raw":"Player1.","bbox":{"x":4,"y":-2,"width":30,"height":12},"centreDistance":0.125,"fromMention":false,)"
            R"("score":0.5}],"user":null,"elapsedMs":0,"region":{"x":-1920,"y":40,"width":300,"height":100}})");

  // The same result now takes the opposite cases: an empty list must be written as [] and not
  // null, and a present user as an object.
  result.alternates.clear();
  // The quotes in the display name check escaping, and the two absent values must appear as null,
  // not be left out.
  result.user = cache::RobloxUser{42, "Player_1", "Player \"One\"", true, std::nullopt, std::nullopt, false};
  result.elapsed_ms = 1234;
  const std::string text = json::write(OverlayState{OverlayState::Done{result}});
  EXPECT_NE(text.find(R"("alternates":[],"user":{"id":42,"name":"Player_1","displayName":"Player \"One\"",)"
                      R"("hasVerifiedBadge":true,"avatarUrl":null,"created":null,"isBanned":false},"elapsedMs":1234,)"),
            std::string::npos)
      << text;
}

TEST(OverlayStateJson, NonFiniteNumbersAreWrittenAsNull) {
  ocr::Candidate c = candidate("abc");
  // JSON has no notation for NaN or infinity, so writing them as numbers would make the text
  // unparseable.
  c.score = std::numeric_limits<float>::quiet_NaN();
  c.centre_distance = std::numeric_limits<float>::infinity();
  const std::string text = json::write(c);
  EXPECT_NE(text.find(R"("centreDistance":null,"fromMention":false,"score":null})"), std::string::npos) << text;
}

TEST(OverlayStateJson, CopiesAreDeep) {
  OverlayState original{OverlayState::Done{CaptureResult{candidate("abc"), {}, std::nullopt, 5, {}}}};
  OverlayState copy = original;
  // Changes a string deep inside the copy; if the two states shared storage, the original would
  // read "changed" as well.
  std::get<OverlayState::Done>(copy.stage).result.candidate.username = "changed";
  EXPECT_EQ(std::get<OverlayState::Done>(original.stage).result.candidate.username, "abc");
}

}  // namespace
}  // namespace tolvo::overlay
