// Another X client holding key combinations, the way another program's global shortcut would: while it
// holds one, the program cannot grab it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/base/result.hpp"
#include "platform/x11/key_grabber.hpp"

namespace tolvo::e2e {

class KeyHolder {
 public:
  explicit KeyHolder(std::string display) : display_(std::move(display)) {}

  // Grabs `accelerator` on a connection of its own; an error when the text does not parse or another
  // client (the program) holds it already.
  Result<void, std::string> hold(const std::string& accelerator);
  // Lets go of every combination held.
  void release_all();

 private:
  std::string display_;
  std::unique_ptr<x11::KeyGrabber> grabber_;
  std::map<std::string, x11::GrabId> held_;
};

}  // namespace tolvo::e2e
