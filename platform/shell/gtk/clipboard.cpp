/*
 * Puts UTF-8 text on the system clipboard by claiming ownership and answering paste requests
 * later. write_clipboard_text posts the job to the main thread, where write_clipboard_text_now
 * hands GTK a heap copy. provide_text serves pastes from that copy until release_text frees it,
 * once the clipboard is cleared or taken over.
 */
#include "platform/shell/gtk/clipboard.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "platform/shell/gtk/application.hpp"

namespace tolvo::shell {
namespace {

void provide_text(GtkClipboard*, GtkSelectionData* selection, guint, gpointer owned) {
  const auto* text = static_cast<const std::string*>(owned);
  gtk_selection_data_set_text(selection, text->data(), static_cast<gint>(text->size()));
}

void release_text(GtkClipboard*, gpointer owned) { delete static_cast<std::string*>(owned); }

}  // namespace

Result<void, std::string> write_clipboard_text_now(const std::string& text) {
  // With an explicit length, a NUL byte inside the text fails this check too.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return Err(std::string("the clipboard takes UTF-8 text only"));
  }
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (!clipboard) return Err(std::string("there is no clipboard on this display"));

  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);

  // Pastes arrive after this function has returned, so the callbacks need a copy that outlives
  // `text`.
  auto* owned = new std::string(text);
  const gboolean taken = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count), provide_text,
                                                     release_text, owned);
  gtk_target_table_free(targets, count);
  if (!taken) {
    // When the claim fails GTK ignores both callbacks, so release_text will not free the copy.
    delete owned;
    return Err(std::string("the clipboard could not be taken over"));
  }
  // Lets a clipboard manager keep the text once this process is gone.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  return Ok();
}

void write_clipboard_text(Application& app, std::string text, ClipboardDone done) {
  app.dispatch([text = std::move(text), done = std::move(done)] {
    auto written = write_clipboard_text_now(text);
    if (done) done(std::move(written));
  });
}

}  // namespace tolvo::shell
