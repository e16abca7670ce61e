// Hands a folder or a web address to the desktop's default handler (a file browser, the web browser).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/result.hpp"

namespace tolvo::opener {

class Opener {
 public:
  virtual ~Opener() = default;
  virtual Result<void, std::string> open_path(const std::filesystem::path& path) = 0;
  virtual Result<void, std::string> open_url(std::string_view url) = 0;
};

// Runs `xdg-open` with the target as its one argument (no shell in between) and does not wait for the
// handler it starts. The handler inherits our environment but for the `withheld` variables: settings meant
// for our own processes only, which would change a browser built on the same engine.
class XdgOpener final : public Opener {
 public:
  explicit XdgOpener(std::vector<std::string> withheld = {}) : withheld_(std::move(withheld)) {}
  Result<void, std::string> open_path(const std::filesystem::path& path) override;
  Result<void, std::string> open_url(std::string_view url) override;

 private:
  std::vector<std::string> withheld_;
};

}  // namespace tolvo::opener
