#include "platform/keychain/secret_string.hpp"

#include <string.h>

#include <algorithm>
#include <utility>

namespace tolvo::keychain {

void zero_bytes(void* data, std::size_t size) {
  if (data != nullptr && size > 0) explicit_bzero(data, size);
}

void zero_string(std::string& text) {
  // Growing to the capacity makes every byte of the buffer part of the string, so all of it may be
  // written; the growth itself never reallocates.
  text.resize(text.capacity());
  zero_bytes(text.data(), text.size());
  text.clear();
}

SecretString::SecretString(std::string_view bytes) : size_(bytes.size()) {
  if (size_ == 0) return;
  bytes_ = std::make_unique<char[]>(size_);
  std::copy(bytes.begin(), bytes.end(), bytes_.get());
}

SecretString SecretString::take(std::string& source) {
  SecretString secret(source);
  zero_string(source);
  return secret;
}

SecretString::SecretString(SecretString&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

SecretString& SecretString::operator=(SecretString&& other) noexcept {
  if (this != &other) {
    clear();
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

SecretString::~SecretString() { clear(); }

void SecretString::clear() {
  zero_bytes(bytes_.get(), size_);
  bytes_.reset();
  size_ = 0;
}

}  // namespace tolvo::keychain
