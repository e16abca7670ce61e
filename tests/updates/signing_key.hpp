// Key pairs made at test time with the minisign tool (no password), and signatures made with them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <sodium.h>

namespace tolvo::testing {

// A file that can't be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are.
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before a caller starts minisign on it.
inline void spill(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string to_base64(const std::string& bytes) {
  // The length from libsodium counts a terminating NUL: 3 bytes need 5 places, and 4 characters
  // remain after pop_back.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

inline bool minisign_available() { return std::system("command -v minisign >/dev/null 2>&1") == 0; }

// Holds only the paths of a key pair, not the keys, so the folder has to outlive the object. The
// private constructor leaves `generate` as the way to make one from paths.
class SigningKey {
 public:
  // A new key pair in `folder`; none when the tool failed.
  static std::optional<SigningKey> generate(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    SigningKey key(folder / (name + ".pub"), folder / (name + ".key"));
    // -W makes a key without a password and -f overwrites an earlier pair. Input comes from
    // /dev/null, so a prompt can't leave the test waiting.
    const std::string command = "minisign -G -W -f -p '" + key.public_file_.string() + "' -s '" +
                                key.secret_file_.string() + "' >/dev/null 2>&1 </dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return key;
  }

  std::string public_key_file() const { return slurp(public_file_); }
  std::string public_key_base64() const { return to_base64(public_key_file()); }

  // The signature file's text for `data`.
  std::string sign(const std::string& data, bool legacy = false, const std::string& trusted_comment = "release") const {
    const auto folder = secret_file_.parent_path();
    const auto message = folder / "message.bin";
    const auto signature = folder / "message.minisig";
    spill(message, data);
    // The quotes keep a tab or space in the trusted comment inside one shell argument; the update
    // tests rely on that for tab-separated fields.
    const std::string command = std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + secret_file_.string() +
                                "' -m '" + message.string() + "' -x '" + signature.string() + "' -t '" +
                                trusted_comment + "' >/dev/null 2>&1 </dev/null";
    if (std::system(command.c_str()) != 0) {
      // Marks the test as failed but lets it run on, with an empty signature.
      ADD_FAILURE() << "minisign could not sign";
      return {};
    }
    return slurp(signature);
  }

 private:
  SigningKey(std::filesystem::path public_file, std::filesystem::path secret_file)
      : public_file_(std::move(public_file)), secret_file_(std::move(secret_file)) {}

  std::filesystem::path public_file_;
  std::filesystem::path secret_file_;
};

}  // namespace tolvo::testing
