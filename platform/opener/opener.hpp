// Hands a folder or a web address to the desktop's default handler (a file browser, the web browser).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/result.hpp"

namespace tolvo::opener {

class Opener {
 public:
  virtual ~Opener() = default;
  virtual Result<void, std::string> open_path(const std::filesystem::path& path) = 0;
  virtual Result<void, std::string> open_url(std::string_view url) = 0;
};

// Runs `xdg-open` with the target as its one argument (no shell in between) and does not wait for the
// handler it starts.
class XdgOpener final : public Opener {
 public:
  Result<void, std::string> open_path(const std::filesystem::path& path) override;
  Result<void, std::string> open_url(std::string_view url) override;
};

}  // namespace tolvo::opener
