/*
 * Finds which modifier bits the keyboard uses for Alt, Super and the lock keys, and derives two
 * masks from them. Grabs are requested once per lock variant, because X matches modifiers exactly,
 * and `significant` strips the same lock bits from incoming events.
 */
#include "platform/x11/modifier_masks.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>

namespace tolvo::x11 {
namespace {

unsigned mask_of_keysym(Display* display, const XModifierKeymap* map, KeySym keysym) {
  KeyCode code = XKeysymToKeycode(display, keysym);
  // Empty slots in the map hold 0 and would match a missing key.
  if (code == 0) return 0;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      // Each modifier has a row of `max_keypermod` keycodes. With 4 per row, index 17 lies in row
      // 4, which gives 1 << 4, Mod2.
      if (map->modifiermap[modifier * map->max_keypermod + k] == code) return 1u << modifier;
    }
  }
  return 0;
}

}  // namespace

std::vector<unsigned> ModifierMasks::lock_variants() const {
  std::vector<unsigned> variants{0};
  // Each lock doubles the list: CapsLock (2) and NumLock (16) give 0, 2, 16, 18. Locks sharing a
  // bit produce duplicates, which are removed below.
  for (unsigned lock : {static_cast<unsigned>(LockMask), num_lock, scroll_lock}) {
    if (lock == 0) continue;
    std::size_t count = variants.size();
    for (std::size_t i = 0; i < count; ++i) {
      if ((variants[i] | lock) != variants[i]) variants.push_back(variants[i] | lock);
    }
  }
  std::sort(variants.begin(), variants.end());
  variants.erase(std::unique(variants.begin(), variants.end()), variants.end());
  return variants;
}

unsigned ModifierMasks::significant() const {
  unsigned all = ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
  return all & ~(num_lock | scroll_lock);
}

ModifierMasks read_modifier_masks(Display* display) {
  ModifierMasks masks;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map != nullptr) {
    masks.alt = mask_of_keysym(display, map, XK_Alt_L);
    if (masks.alt == 0) masks.alt = mask_of_keysym(display, map, XK_Meta_L);
    masks.super = mask_of_keysym(display, map, XK_Super_L);
    masks.num_lock = mask_of_keysym(display, map, XK_Num_Lock);
    masks.scroll_lock = mask_of_keysym(display, map, XK_Scroll_Lock);
    XFreeModifiermap(map);
  }
  // The usual places, for keyboards that leave a modifier unmapped.
  if (masks.alt == 0) masks.alt = Mod1Mask;
  // The lock keys get no such default: 0 makes `lock_variants` skip them.
  if (masks.super == 0) masks.super = Mod4Mask;
  return masks;
}

}  // namespace tolvo::x11
