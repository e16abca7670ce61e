/*
 * Turns a fatal failure into one log record and then aborts. Direct calls to fatal and the
 * terminate hook both end in log_panic, which differs only in the location and text it is given.
 */
#include "src/lib/panic.hpp"

#include <cstdlib>
#include <exception>
#include <string>

#include "src/diagnostics/log.hpp"

namespace tolvo {

void log_panic(const PanicLocation& where, std::optional<std::string_view> text) {
  if (!diagnostics::logger_installed()) return;
  std::string message = "panicked at " + std::string(where.file) + ":" + std::to_string(where.line) + ":" +
                        std::to_string(where.column);
  if (text) message += ":\n" + std::string(*text);
  diagnostics::error("ondel::panic", std::move(message));
}

void fatal(std::string_view text, std::source_location where) {
  log_panic({where.file_name(), static_cast<unsigned>(where.line()), static_cast<unsigned>(where.column())},
            text);
  std::abort();
}

namespace {

[[noreturn]] void on_terminate() {
  std::string text = "terminate called without an active exception";
  // Null when terminate was called with no exception in flight; the default text then stands.
  if (auto current = std::current_exception()) {
    try {
      // Rethrowing is how the type is recovered: only a std::exception has a message to read.
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      text = std::string("uncaught exception: ") + e.what();
    } catch (...) {
      text = "uncaught exception of an unknown type";
    }
  }
  // The throwing site is gone by now; the record names the hook instead.
  log_panic({__FILE__, static_cast<unsigned>(__LINE__), 1}, text);
  std::abort();
}

}  // namespace

// Process-wide: it replaces the terminate handler set before.
void install_panic_hook() { std::set_terminate(on_terminate); }

}  // namespace tolvo
