// Where the server's modifier map puts Alt, Super and the lock keys.
#pragma once

#include <vector>

typedef struct _XDisplay Display;

namespace tolvo::x11 {

struct ModifierMasks {
  unsigned alt = 0;
  unsigned super = 0;
  unsigned num_lock = 0;
  unsigned scroll_lock = 0;

  // Every combination of CapsLock, NumLock and ScrollLock, the empty one first; locks the server does not
  // map are left out.
  std::vector<unsigned> lock_variants() const;
  // The modifiers that tell shortcuts apart: Shift, Control and Mod1 to Mod5 without the lock modifiers.
  unsigned significant() const;
};

ModifierMasks read_modifier_masks(Display* display);

}  // namespace tolvo::x11
