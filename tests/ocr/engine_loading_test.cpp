/*
 * Checks how the engine is built from a folder of three files and how a slot shares one engine
 * between callers. The first tests feed text and character lists straight to the two parsing
 * helpers. The ModelFolder tests write tiny networks and a character list to a temporary folder,
 * load them, then break the files case by case and look at the error. The last two cover the
 * choice between two folders and a load from two threads after a failed one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "src/ocr/paddle/engine.hpp"
#include "tests/ocr/tiny_models.hpp"

namespace tolvo::ocr::paddle {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_file;

// The list starts with an empty entry for the blank class and ends with a space, so n lines give n
// + 2 entries. A line end that closes the text adds no line, but an empty line in the middle keeps
// its entry: dropping it would shift the class index of the characters after it.
TEST(BuildCharset, BlankLinesAndSpace) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a\nb\n", {"", "a", "b", " "}},
      {"a\r\nb", {"", "a", "b", " "}},
      {"a\n\nb\n", {"", "a", "", "b", " "}},
      {"\n", {"", "", " "}},
      {"", {"", " "}},
      {"a\r\r\n", {"", "a\r", " "}},  // only one carriage return goes with the line end
  };
  for (const Case& c : cases) EXPECT_EQ(build_charset(c.text), c.expected) << c.text;
}

// Index 0 is allowed by its position as the blank, not by its text: the other empty entry, at
// index 9, is refused. The two-letter entry and the two-byte accented letter are refused as well,
// and so is the space.
TEST(BuildAllowedMask, BlankAndSingleUsernameCharacters) {
  const std::vector<std::string> charset{"", "a", "Z", "7", "_", "@", "ab", "-", "\xc3\xa9", "", " "};
  EXPECT_EQ(build_allowed_mask(charset),
            (std::vector<bool>{true, true, true, true, true, true, false, false, false, false, false}));
}

// A model folder with the stand-in networks and a three-line character list (five classes).
class ModelFolder : public ::testing::Test {
 protected:
  // Also called by hand between the cases of a table, so it must work on a folder that already
  // exists: it writes all three files again, whatever was cut, replaced or removed.
  void SetUp() override {
    models_ = temp_.path() / "models";
    fs::create_directories(models_);
    write_file(models_ / detection_file, testing::identity_detection_model());
    // One score per class: the blank, three letters and the space. The number of scores has to
    // match the character list or loading fails.
    write_file(models_ / recognition_file, testing::constant_recognition_model({0.1f, 0.9f, 0, 0, 0}));
    write_file(models_ / charset_file, std::string("a\nb\nc\n"));
  }
  TempFolder temp_;
  fs::path models_;
};

TEST_F(ModelFolder, LoadsTheThreeFiles) {
  auto engine = load_engine_from_folder(models_);
  ASSERT_TRUE(engine.ok()) << fmt_app_error(engine.error());
  EXPECT_EQ((*engine)->charset, (std::vector<std::string>{"", "a", "b", "c", " "}));
  EXPECT_EQ((*engine)->allowed, (std::vector<bool>{true, true, true, true, false}));
  EXPECT_EQ((*engine)->detection_params.limit_side, 960u);
  EXPECT_EQ((*engine)->recognition_params.height, 48u);
}

TEST_F(ModelFolder, EveryBrokenFileFailsWithItsPathAndReason) {
  const std::vector<std::byte> detection = testing::identity_detection_model();
  const std::vector<std::byte> recognition = testing::constant_recognition_model({0.1f, 0.9f, 0, 0, 0});
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> breakage;
    std::string_view file;
    const char* reason;  // part of the text after "path: "; empty when any reason will do
  };
  // A wrong number of lines is reported against the recognition file, although the list is what
  // changed: four lines make 4 + 2 = 6 classes and two lines make 4, while the network scores 5.
  const Case cases[] = {
      {"truncated detection",
       [&](const fs::path& d) {
         write_file(d / detection_file, std::vector<std::byte>(detection.begin(), detection.begin() + detection.size() / 2));
       },
       detection_file, ""},
      {"corrupt detection", [](const fs::path& d) { write_file(d / detection_file, std::string("\x08\x07garbage")); },
       detection_file, ""},
      {"truncated recognition",
       [&](const fs::path& d) {
         write_file(d / recognition_file,
                    std::vector<std::byte>(recognition.begin(), recognition.begin() + recognition.size() / 3));
       },
       recognition_file, ""},
      {"missing recognition", [](const fs::path& d) { fs::remove(d / recognition_file); }, recognition_file, ""},
      {"missing character list", [](const fs::path& d) { fs::remove(d / charset_file); }, charset_file,
       "No such file or directory"},
      {"character list not UTF-8", [](const fs::path& d) { write_file(d / charset_file, std::string("a\n\xff\n")); },
       charset_file, "not valid UTF-8 text"},
      {"character list one line too long", [](const fs::path& d) { write_file(d / charset_file, std::string("a\nb\nc\nd\n")); },
       recognition_file, "the network scores 5 classes but"},
      {"character list one line too short", [](const fs::path& d) { write_file(d / charset_file, std::string("a\nb\n")); },
       recognition_file, "gives 4 (the blank, 2 lines and a space)"},
      {"recognition output of the wrong form",
       [](const fs::path& d) { write_file(d / recognition_file, testing::identity_detection_model()); }, recognition_file,
       "unexpected recognition output"},
  };
  for (const Case& c : cases) {
    // The cases share one folder; without fresh files the damage of the previous case would remain
    // and the error could name the wrong file.
    SetUp();
    c.breakage(models_);
    auto engine = load_engine_from_folder(models_);
    ASSERT_FALSE(engine.ok()) << c.name;
    EXPECT_EQ(engine.error().kind(), ErrorKind::ModelMissing) << c.name;
    const std::string prefix = (models_ / c.file).string() + ": ";
    const std::string& text = engine.error().text();
    // A match at position 0 means the text starts with the path.
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << c.name << ": " << text;
    // For cases with an empty reason this is the real check, since searching for an empty string
    // succeeds anywhere.
    EXPECT_GT(text.size(), prefix.size()) << c.name;
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.name << ": " << text;
    EXPECT_EQ(fmt_app_error(engine.error()), "model file missing: " + text);
  }
}

TEST_F(ModelFolder, ChoosesTheResourceFolderThenTheFallback) {
  const fs::path elsewhere = temp_.path() / "resources" / "models";
  fs::create_directories(elsewhere);
  EXPECT_EQ(*choose_model_folder(models_, elsewhere), models_);
  EXPECT_EQ(*choose_model_folder(elsewhere, models_), models_);

  // Only the detection file decides, and it must be a regular file.
  fs::create_directories(elsewhere / detection_file);
  write_file(elsewhere / charset_file, std::string("x\n"));
  EXPECT_EQ(*choose_model_folder(elsewhere, models_), models_);

  // Neither folder directly holds a detection file here, and the error names the first folder, not
  // the fallback.
  const auto neither = choose_model_folder(elsewhere, temp_.path());
  ASSERT_FALSE(neither.ok());
  EXPECT_EQ(neither.error(), AppError(ErrorKind::ModelMissing, elsewhere.string()));
  EXPECT_FALSE(choose_model_folder(elsewhere, std::nullopt).ok());
}

TEST_F(ModelFolder, TheSlotKeepsTheFirstEngineAndRetriesAfterAFailure) {
  OcrEngineSlot slot;
  std::atomic<int> resolves{0};
  bool resolver_works = false;
  const ResourceDirResolver resolve = [&]() -> Result<fs::path, std::string> {
    ++resolves;
    if (!resolver_works) return Err(std::string("no resource folder"));
    return temp_.path();
  };

  auto failed = load_ocr_engine(slot, resolve);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), AppError(ErrorKind::ModelMissing, "no resource folder"));
  EXPECT_FALSE(engine_loaded(slot));

  resolver_works = true;
  std::shared_ptr<const OcrEngine> first, second;
  // The flag above is set before this thread starts, and each thread writes its own pointer, which
  // is compared only after the join.
  std::thread other([&] { first = *load_ocr_engine(slot, resolve); });
  second = *load_ocr_engine(slot, resolve);
  other.join();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(engine_loaded(slot));
  EXPECT_EQ(resolves.load(), 2);  // the failed call and one load; the other caller got the loaded engine
}

}  // namespace
}  // namespace tolvo::ocr::paddle
