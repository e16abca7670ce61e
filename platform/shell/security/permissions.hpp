// Which window may call which command of the shell's plugins ("plugin:<plugin>|<command>"), with URL
// scopes for the commands that take an address. Only pages of the app origin get any grant.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/security/url_pattern.hpp"

namespace tolvo::shell {

struct CommandGrant {
  std::string label;  // "main", "overlay" or "panel", matched whole
  std::optional<int> scope;
};

struct CommandScope {
  std::vector<std::string> allow;  // URL patterns
  std::vector<std::string> deny;
};

class PermissionTable {
 public:
  // The application's table; `api_origin` is the service's API origin ("https://host").
  static PermissionTable build(std::string_view api_origin);

  // True when a grant of `command` names `label` and the page is on the app origin.
  bool allows(std::string_view command, std::string_view label, std::string_view page_url) const;

  // For scoped commands: true when `url` matches an allow pattern and no deny pattern of the scopes of
  // the grants that `label` holds for `command`. Commands without scopes admit no URL.
  bool allows_url(std::string_view command, std::string_view label, std::string_view url) const;

  std::size_t command_count() const { return grants_.size(); }
  std::size_t scope_count() const { return scopes_.size(); }
  std::size_t commands_of(std::string_view label) const;
  const std::vector<CommandGrant>* grants(std::string_view command) const;
  const CommandScope* scope(int number) const;

 private:
  void grant(const std::string& command, const std::string& label, std::optional<CommandScope> scope);

  std::map<std::string, std::vector<CommandGrant>, std::less<>> grants_;
  std::map<int, CommandScope> scopes_;
};

// The refusal text of a plugin command the table does not allow.
std::string acl_refusal(std::string_view command);

}  // namespace tolvo::shell
