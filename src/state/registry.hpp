// The managed states, kept for the life of the process and handed out by type. Registering a type a second
// time keeps the first value; asking for a type that was never registered is a fatal failure, because
// start-up registers every state before anything can ask for one.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "src/lib/panic.hpp"

namespace tolvo::state {

// Each managed state names itself for the fatal lookup text:
//   template <> struct ManagedName<AppState> { static constexpr std::string_view value = "..."; };
template <class T>
struct ManagedName;

class StateRegistry {
 public:
  template <class T>
  void manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    if (states_.try_emplace(std::type_index(typeid(T)), std::move(value)).second) {
      order_.push_back(ManagedName<T>::value);
    }
  }

  // The full type names of the registered states, in registration order.
  std::vector<std::string_view> registered() const {
    std::lock_guard lock(mutex_);
    return order_;
  }

  template <class T>
  T& get() const {
    std::shared_ptr<void> found;
    {
      std::lock_guard lock(mutex_);
      if (auto it = states_.find(std::type_index(typeid(T))); it != states_.end()) found = it->second;
    }
    if (!found) fatal("state() called before manage() for " + std::string(ManagedName<T>::value));
    return *static_cast<T*>(found.get());
  }

  template <class T>
  bool has() const {
    std::lock_guard lock(mutex_);
    return states_.count(std::type_index(typeid(T))) != 0;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  std::vector<std::string_view> order_;
};

}  // namespace tolvo::state
