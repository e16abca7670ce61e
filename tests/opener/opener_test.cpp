// What the desktop's handler is started with: the target, and our environment less what is ours alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/opener/opener.hpp"

namespace tolvo::opener {
namespace {

namespace fs = std::filesystem;

// A stand-in `xdg-open` first on PATH that writes its argument and environment to a file, and fails for
// targets named "missing", as xdg-open does when no handler is found.
class FakeXdgOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("opener-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    const fs::path script = folder_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\n"
                             "[ \"$1\" = missing ] && exit 4\n"
                             "{ echo \"target=$1\"; env; } > '" << (folder_ / "seen").string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    saved_path_ = std::getenv("PATH");
    ::setenv("PATH", (folder_.string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    fs::remove_all(folder_);
  }
  std::string seen() const {
    std::stringstream text;
    text << std::ifstream(folder_ / "seen").rdbuf();
    return text.str();
  }

  fs::path folder_;
  std::string saved_path_;
};

TEST_F(FakeXdgOpen, TheHandlerGetsTheTargetAndOurEnvironmentLessTheWithheldVariables) {
  ::setenv("TOLVO_PAGES_ONLY", "false", 1);
  ::setenv("TOLVO_PAGES_ONLY_NOT", "kept", 1);
  ::setenv("TOLVO_SHARED", "kept", 1);
  XdgOpener opener({"TOLVO_PAGES_ONLY"});

  ASSERT_TRUE(opener.open_url("https://example.com/a b").ok());
  const std::string environment = seen();
  EXPECT_NE(environment.find("target=https://example.com/a b\n"), std::string::npos) << environment;
  EXPECT_EQ(environment.find("TOLVO_PAGES_ONLY="), std::string::npos) << "a withheld variable reached the handler";
  EXPECT_NE(environment.find("TOLVO_PAGES_ONLY_NOT=kept\n"), std::string::npos) << "only the exact name is withheld";
  EXPECT_NE(environment.find("TOLVO_SHARED=kept\n"), std::string::npos);
  EXPECT_EQ(std::string(std::getenv("TOLVO_PAGES_ONLY")), "false") << "our own environment keeps it";

  ASSERT_TRUE(opener.open_path(folder_).ok());
  EXPECT_EQ(seen().find("TOLVO_PAGES_ONLY="), std::string::npos);
}

TEST_F(FakeXdgOpen, AHandlerThatCannotOpenTheTargetIsAnError) {
  auto opened = XdgOpener().open_url("missing");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "xdg-open could not open missing (status 4)");
}

}  // namespace
}  // namespace tolvo::opener
