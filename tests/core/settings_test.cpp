/*
 * Covers the settings record from JSON text to the form the program keeps. Reading fills absent
 * optional keys and refuses absent required ones or values out of type range; normalise_settings
 * then forces the capture region, bounds the numbers and filters the alerts. Most tests build
 * their JSON with settings_json and decode it with read_settings_text, and the alert tests pass a
 * bare list through normalised. One test goes through the file store to show what happens to a
 * settings file that can't be decoded.
 */
#include <gtest/gtest.h>

#include "src/config/settings.hpp"
#include "src/config/store/file_store.hpp"
#include "test_support.hpp"

namespace tolvo::config {
namespace {

// A full behaviour object as a page sends it, with `extra` spliced in before the closing brace.
std::string settings_json(const std::string& behaviour_extra = "", const std::string& capture = "") {
  // behaviour_extra lands straight after the value of closeToTray, so it has to start with a
  // comma. An empty capture selects the 300 by 100 region.
  return R"({"capture": )" + (capture.empty() ? R"({"width": 300, "height": 100})" : capture) +
         R"(, "behaviour": {"verifyWithRoblox": true, "copyOnDetect": false, "dismissAfterMs": 6000,
           "closeToTray": true)" +
         behaviour_extra + "}}";
}

Settings read_settings_text(const std::string& text) {
  auto decoded = json::read<Settings>(text);
  // ASSERT_TRUE can't be used here because it returns without a value. A failed decode is
  // therefore recorded as a test failure, and the next line falls back to an empty Settings
  // instead of reading a missing one.
  EXPECT_TRUE(decoded.ok()) << decoded.error();
  return decoded.ok() ? *decoded : Settings{};
}

TEST(Settings, BuiltInDefaults) {
  auto s = default_settings();
  EXPECT_TRUE(s.behaviour.capture_enabled);
  EXPECT_TRUE(s.behaviour.alert_sounds);
  EXPECT_EQ(s.behaviour.overlay_position, OverlayPosition::topCenter);
  EXPECT_EQ(s.behaviour.dismiss_after_ms, 6000u);
  EXPECT_EQ(s.behaviour.ding_volume, 60);
  // The extra parentheses keep the macro from splitting the braced value at its commas.
  EXPECT_EQ(s.capture, (CaptureSettings{300, 100, std::nullopt}));
  // Pins the exact key order and the compact form, including that no display is written as null
  // rather than left out. The adjacent literals join into one string.
  EXPECT_EQ(serialize_settings(s),
            R"({"capture":{"width":300,"height":100,"displayId":null},"behaviour":{"captureEnabled":true,)"
            R"("verifyWithRoblox":true,"copyOnDetect":false,"dismissAfterMs":6000,"closeToTray":true,)"
            R"("overlayPosition":"topCenter","keepHistory":true,"autoShift":"off","alertSounds":true,)"
            R"("desktopNotifications":true,"richPresence":true,"hideServer":false,"dingPunishments":true,)"
            R"("dingShifts":true,"dingVolume":60,"onlyOverRoblox":true,"debugLog":false,"alerts":[]}})");
}

// A key that is absent from the text can mean something else than the built-in default. Four
// switches that default_settings turns on, such as alertSounds, read as false when their key is
// missing, so replacing one set of values with the other would change what existing files mean.
TEST(Settings, MissingKeysTakeTheirMissingKeyValuesNotTheBuiltInOnes) {
  auto s = read_settings_text(settings_json());
  EXPECT_FALSE(s.behaviour.alert_sounds);
  EXPECT_FALSE(s.behaviour.desktop_notifications);
  EXPECT_FALSE(s.behaviour.rich_presence);
  EXPECT_FALSE(s.behaviour.only_over_roblox);
  EXPECT_TRUE(s.behaviour.capture_enabled);
  EXPECT_TRUE(s.behaviour.keep_history);
  EXPECT_TRUE(s.behaviour.ding_punishments);
  EXPECT_TRUE(s.behaviour.ding_shifts);
  EXPECT_EQ(s.behaviour.ding_volume, 60);
}

TEST(Settings, FileWithoutARequiredKeyStartsFromDefaults) {
  testing::TempHome home;
  // Just closeToTray is missing. The other behaviour values differ from the defaults, so the
  // comparison below also fails if the loader keeps part of the file instead of starting over.
  testing::write_file(home.data_dir() / "settings.json",
                      R"({"capture": {"width": 300, "height": 100}, "behaviour": {"verifyWithRoblox": false,
                         "copyOnDetect": true, "dismissAfterMs": 0}})");
  // Made right before the load, so that the single record counted below is the one the load wrote.
  testing::LogWatch watch;
  auto s = load_json_or_default(home.app_paths(), settings_file, default_settings());
  EXPECT_EQ(s, default_settings());
  ASSERT_EQ(watch.records().size(), 1u);
  EXPECT_NE(watch.records()[0].message.find("missing field `closeToTray`"), std::string::npos);
  // The rejected text is still on disk under a second name after the defaults have taken its place
  // in memory.
  EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "settings.json.corrupt"));
}

TEST(Settings, ValueRangesAreCheckedBeforeNormalising) {
  // 256 doesn't fit in a u8, so decoding fails before normalising could lower it. 255 does fit,
  // and is then cut to 100.
  EXPECT_EQ(json::read<Settings>(settings_json(R"(, "dingVolume": 256)")).error(),
            "invalid value: integer `256`, expected u8");
  EXPECT_EQ(normalise_settings(read_settings_text(settings_json(R"(, "dingVolume": 255)"))).behaviour.ding_volume,
            100);
  EXPECT_FALSE(json::read<Settings>(settings_json(R"(, "overlayPosition": "middle")")).ok());
}

TEST(Settings, UnknownKeysAreIgnoredAndNotWrittenBack) {
  auto s = read_settings_text(settings_json(R"(, "futureSwitch": true)"));
  EXPECT_EQ(serialize_settings(s).find("futureSwitch"), std::string::npos);
}

TEST(Normalise, CaptureRegionIsAlways300By100OnNoDisplay) {
  // Whatever size and display the text asks for is overwritten: 800 by 600 on display 2 becomes
  // 300 by 100 with no display.
  auto s = normalise_settings(read_settings_text(settings_json("", R"({"width": 800, "height": 600, "displayId": 2})")));
  EXPECT_EQ(s.capture, (CaptureSettings{300, 100, std::nullopt}));
}

TEST(Normalise, DismissDelayAndVolumeBounds) {
  // Zero is a value of its own and stays zero. Other delays are brought into the range 1500 to
  // 30000, so 1 rises to 1500 and 45000 falls to 30000, while 6000 passes unchanged.
  const std::pair<std::uint64_t, std::uint64_t> delays[] = {{0, 0}, {1, 1500}, {1500, 1500}, {6000, 6000}, {45000, 30000}};
  for (auto [given, kept] : delays) {
    Settings s;
    s.behaviour.dismiss_after_ms = given;
    EXPECT_EQ(normalise_settings(s).behaviour.dismiss_after_ms, kept) << given;
  }
  Settings loud;
  loud.behaviour.ding_volume = 101;
  EXPECT_EQ(normalise_settings(loud).behaviour.ding_volume, 100);
}

// Builds an enabled alert. The empty guild and server defaults let a case name just the part it is
// about.
CustomAlert alert(std::string id, AlertKind kind, std::string value, std::string guild = "", std::string server = "") {
  return CustomAlert{std::move(id), kind, std::move(value), true, std::move(guild), std::move(server)};
}

// Sends the list through the whole of normalise_settings, so the tests see the rules as they apply
// to a real record. Dropped alerts are missing from the result, and the rest keep their order.
std::vector<CustomAlert> normalised(std::vector<CustomAlert> alerts) {
  Settings s;
  s.behaviour.alerts = std::move(alerts);
  return normalise_settings(std::move(s)).behaviour.alerts;
}

struct AlertCase {
  std::string name;
  CustomAlert alert;
  std::optional<std::string> kept_value;  // none: dropped
};

TEST(NormaliseAlerts, SingleAlertRules) {
  // Too much text is treated differently by kind. A join value of 21 characters drops the alert,
  // while a punishment value of 50 is cut to 40. Surrounding spaces are trimmed before the checks,
  // so "  Player_1 " passes and a value of spaces alone does not. An empty guild is accepted, and
  // a guild of digits may have 20 of them but not 21.
  const AlertCase cases[] = {
      {"join two letters", alert("a", AlertKind::join, "ab"), std::nullopt},
      {"join three letters", alert("a", AlertKind::join, "abc"), "abc"},
      {"join hyphen", alert("a", AlertKind::join, "ab-c"), std::nullopt},
      {"join spaces around", alert("a", AlertKind::join, "  Player_1 "), "Player_1"},
      {"join 21 characters", alert("a", AlertKind::join, std::string(21, 'x')), std::nullopt},
      {"punishment only spaces", alert("a", AlertKind::punishment, "   "), std::nullopt},
      {"punishment tab inside", alert("a", AlertKind::punishment, "bad\tword"), std::nullopt},
      {"punishment 50 characters", alert("a", AlertKind::punishment, std::string(50, 'y')), std::string(40, 'y')},
      {"punishment counts characters not bytes", alert("a", AlertKind::punishment, std::string(45, 'x') + "é"),
       std::string(40, 'x')},
      {"guild empty", alert("a", AlertKind::punishment, "x", ""), "x"},
      {"guild digits then letters", alert("a", AlertKind::punishment, "x", "123abc"), std::nullopt},
      {"guild 21 digits", alert("a", AlertKind::punishment, "x", std::string(21, '1')), std::nullopt},
      {"guild 20 digits", alert("a", AlertKind::punishment, "x", std::string(20, '1')), "x"},
      {"id empty", alert("", AlertKind::punishment, "x"), std::nullopt},
      {"id with space", alert("a b", AlertKind::punishment, "x"), std::nullopt},
      {"id 41 characters", alert(std::string(41, 'i'), AlertKind::punishment, "x"), std::nullopt},
  };
  for (const auto& c : cases) {
    auto kept = normalised({c.alert});
    if (!c.kept_value) {
      EXPECT_TRUE(kept.empty()) << c.name;
    } else {
      // Stops before the index below would read from an empty list.
      ASSERT_EQ(kept.size(), 1u) << c.name;
      EXPECT_EQ(kept[0].value, *c.kept_value) << c.name;
    }
  }
}

TEST(NormaliseAlerts, ServerTextLosesControlsAndIsCut) {
  // The line break is removed, not replaced, so the two words join into "MainServer", and the
  // outer spaces are trimmed. Overlong server text is shortened from 150 to 100 characters and the
  // alert stays.
  auto kept = normalised({alert("a", AlertKind::punishment, "x", "", " Main\nServer "),
                          alert("b", AlertKind::punishment, "x", "", std::string(150, 's'))});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].server, "MainServer");
  EXPECT_EQ(kept[1].server, std::string(100, 's'));
}

TEST(NormaliseAlerts, FirstTwentyFiveValidAlertsWithDistinctIdsRemain) {
  std::vector<CustomAlert> many;
  // Thirty valid alerts go in, id0 to id29. The first 25 stay, so the last one kept is id24.
  for (int i = 0; i < 30; ++i) many.push_back(alert("id" + std::to_string(i), AlertKind::punishment, "v"));
  auto kept = normalised(many);
  ASSERT_EQ(kept.size(), 25u);
  EXPECT_EQ(kept.back().id, "id24");

  // When two valid alerts share an id, the earlier one wins.
  auto duplicates = normalised({alert("same", AlertKind::punishment, "first"),
                                alert("same", AlertKind::punishment, "second")});
  ASSERT_EQ(duplicates.size(), 1u);
  EXPECT_EQ(duplicates[0].value, "first");

  // An alert that is dropped doesn't reserve its id. The join value "x" is too short, so the
  // second alert can still use "same".
  auto invalid_first = normalised({alert("same", AlertKind::join, "x"), alert("same", AlertKind::punishment, "ok")});
  ASSERT_EQ(invalid_first.size(), 1u);
  EXPECT_EQ(invalid_first[0].value, "ok");
}

TEST(NormaliseAlerts, AlertKeysReadWithTheirDefaults) {
  auto s = read_settings_text(settings_json(
      R"(, "alerts": [{"id": "a", "kind": "join", "value": "abc", "enabled": true}])"));
  ASSERT_EQ(s.behaviour.alerts.size(), 1u);
  EXPECT_EQ(s.behaviour.alerts[0].guild_id, "");
  EXPECT_EQ(s.behaviour.alerts[0].server, "");
  // Unlike the guild and server, the enabled flag has no default, and leaving it out fails the
  // read of the whole settings text.
  EXPECT_EQ(json::read<Settings>(settings_json(R"(, "alerts": [{"id": "a", "kind": "join", "value": "abc"}])")).error(),
            "missing field `enabled`");
}

}  // namespace
}  // namespace tolvo::config
