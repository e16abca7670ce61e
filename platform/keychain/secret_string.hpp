// Secrets in memory: a string that zeros its bytes before they are released, and helpers that zero the
// buffers of ordinary strings a secret passed through.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tolvo::keychain {

// Overwrites `size` bytes with zeros; the compiler may not drop the writes as dead stores.
void zero_bytes(void* data, std::size_t size);

// Zeros the whole buffer of `text`, up to its capacity, and leaves it empty.
void zero_string(std::string& text);

// Bytes of a secret, owned alone: it cannot be copied by accident, a move hands the buffer over without
// leaving bytes behind, and every buffer it held is zeroed before it is freed.
class SecretString {
 public:
  SecretString() = default;
  explicit SecretString(std::string_view bytes);
  // Copies the bytes out of `source` and zeros `source`'s whole buffer.
  static SecretString take(std::string& source);

  SecretString(SecretString&& other) noexcept;
  SecretString& operator=(SecretString&& other) noexcept;
  SecretString(const SecretString&) = delete;
  SecretString& operator=(const SecretString&) = delete;
  ~SecretString();

  std::string_view view() const { return {bytes_.get(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Zeros and frees the bytes.
  void clear();

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace tolvo::keychain
