/*
 * Reads, stores and deletes secrets through libsecret's blocking calls. The store opens a service
 * connection and hands it to a new entry, whose methods all find their item by the same schema and
 * the same two attributes. GLib errors are turned into plain strings on the way out, and smart
 * pointers with small deleters release the library's objects.
 */
#include "platform/keychain/libsecret_store.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace tolvo::keychain {
namespace {

// unique_ptr skips its deleter for a null pointer, so these release functions are not called with
// null.
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};

// Takes over a GError and gives its message.
std::string take_message(GError* error, std::string_view fallback) {
  if (error == nullptr) return std::string(fallback);
  std::unique_ptr<GError, GErrorFree> owned(error);
  // The message is copied into the returned string before owned frees the error.
  return owned->message != nullptr ? owned->message : std::string(fallback);
}

// The common schema of generic passwords; items match by attributes alone, whatever tool wrote them.
const SecretSchema* generic_password_schema() {
  // Built once on first use and kept for the life of the process, so the returned pointer stays
  // valid.
  static const SecretSchema schema = [] {
    // Zeroing the struct leaves the attribute slot after the last one without a name, which marks
    // the end of the list.
    SecretSchema s{};
    s.name = "org.freedesktop.Secret.Generic";
    // Without this flag libsecret would also compare the schema name when it looks for items.
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

class LibsecretEntry final : public SecretEntry {
 public:
  // Takes over the caller's reference to the service and drops it when the entry is destroyed.
  LibsecretEntry(SecretService* service, std::string service_name, std::string account)
      : service_(service), service_name_(std::move(service_name)), account_(std::move(account)) {}

  Result<std::optional<SecretString>, std::string> get() override {
    auto attributes = make_attributes();
    GError* error = nullptr;
    std::unique_ptr<SecretValue, ValueUnref> value(
        secret_service_lookup_sync(service_.get(), generic_password_schema(), attributes.get(), nullptr, &error));
    // A null value can mean a failure or a missing item, so the error is checked first; null
    // without an error is an empty result, not a failure.
    if (error != nullptr) return Err{take_message(error, "the secret could not be read")};
    if (!value) return std::optional<SecretString>();
    gsize length = 0;
    // The bytes belong to value and are copied with their explicit length before it is released,
    // so a zero byte inside a secret does not cut it short.
    const gchar* bytes = secret_value_get(value.get(), &length);
    // The value's own buffer lives in libsecret's secure memory, which is wiped when it is released.
    return std::optional<SecretString>(SecretString(std::string_view(bytes, length)));
  }

  Result<void, std::string> set(std::string_view secret) override {
    auto attributes = make_attributes();
    // The explicit length matters because a string_view need not end in a zero byte.
    std::unique_ptr<SecretValue, ValueUnref> value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    // The label is for people browsing the keyring; lookups go by the attributes.
    std::string label = service_name_ + ": " + account_;
    GError* error = nullptr;
    gboolean stored = secret_service_store_sync(service_.get(), generic_password_schema(), attributes.get(),
                                                SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr,
                                                &error);
    if (!stored) return Err{take_message(error, "the secret could not be stored")};
    return Ok{};
  }

  Result<bool, std::string> remove() override {
    auto attributes = make_attributes();
    GError* error = nullptr;
    gboolean removed =
        secret_service_clear_sync(service_.get(), generic_password_schema(), attributes.get(), nullptr, &error);
    // The call also returns FALSE when nothing matched, so only the error marks a failure.
    if (error != nullptr) return Err{take_message(error, "the secret could not be deleted")};
    return removed != FALSE;
  }

 private:
  // The table is made without destroy functions, so releasing it frees the table and leaves the
  // strings alone.
  std::unique_ptr<GHashTable, HashTableUnref> make_attributes() const {
    // The table borrows the strings, which live as long as this entry.
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service_name_.c_str()));
    g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account_.c_str()));
    return std::unique_ptr<GHashTable, HashTableUnref>(table);
  }

  std::unique_ptr<SecretService, ObjectUnref> service_;
  std::string service_name_;
  std::string account_;
};

}  // namespace

// Only the connection is made here; no item is looked up, so a missing one shows later, when get
// returns nothing.
Result<std::unique_ptr<SecretEntry>, std::string> LibsecretStore::entry(std::string_view service,
                                                                        std::string_view account) {
  GError* error = nullptr;
  // A service object of its own for each entry, so a restarted keyring daemon is found afresh.
  SecretService* secret_service =
      secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (secret_service == nullptr) return Err{take_message(error, "the Secret Service could not be reached")};
  return std::unique_ptr<SecretEntry>(
      std::make_unique<LibsecretEntry>(secret_service, std::string(service), std::string(account)));
}

}  // namespace tolvo::keychain
