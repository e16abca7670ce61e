/*
 * Turns two absolute marks in megabytes into the limit and fractions WebKit expects. Marks that
 * would not give rising fractions are refused before a settings object is made.
 */
#include "platform/shell/gtk/page_memory.hpp"

#include <webkit2/webkit2.h>

namespace tolvo::shell {

void FreeMemoryPressureSettings::operator()(WebKitMemoryPressureSettings* settings) const {
  webkit_memory_pressure_settings_free(settings);
}

Result<MemoryPressureSettings, std::string> memory_pressure_settings(const PageMemoryMarks& marks) {
  if (marks.caches_above_mb == 0 || marks.caches_above_mb >= marks.everything_above_mb) {
    return Err("the page memory marks must rise: caches above " + std::to_string(marks.caches_above_mb) +
               " MB, everything above " + std::to_string(marks.everything_above_mb) + " MB");
  }
  if (marks.every.count() <= 0) return Err(std::string("the page memory poll interval must be positive"));
  // WebKit takes a limit and fractions of it; the "everything" mark is its strict threshold at half the limit.
  const unsigned limit_mb = marks.everything_above_mb * 2;
  MemoryPressureSettings settings(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(settings.get(), limit_mb);
  webkit_memory_pressure_settings_set_strict_threshold(settings.get(), 0.5);
  // With marks of 200 and 400 MB the limit is 800 MB, so this gives 200 / 800 = 0.25. WebKit wants
  // this fraction above 0 and below the strict one, which the check on the marks ensures.
  webkit_memory_pressure_settings_set_conservative_threshold(
      settings.get(), static_cast<double>(marks.caches_above_mb) / static_cast<double>(limit_mb));
  webkit_memory_pressure_settings_set_kill_threshold(settings.get(), 0);
  webkit_memory_pressure_settings_set_poll_interval(settings.get(), static_cast<double>(marks.every.count()));
  return settings;
}

}  // namespace tolvo::shell
