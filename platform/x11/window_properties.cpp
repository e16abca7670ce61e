/*
 * Reads X11 window properties through one raw reader, which copies the bytes out of Xlib's buffer,
 * frees that buffer and turns an X error into none. The public readers then check the item format,
 * 32 for numbers and 8 for text, and reshape the copy. A property of another format gives none.
 */
#include "platform/x11/window_properties.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "platform/x11/error_trap.hpp"

namespace tolvo::x11 {
namespace {

// Bytes of a property of any type; none when the window or the property is missing.
struct RawProperty {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  std::vector<unsigned char> bytes;  // for format 32, `count` longs
};

// Properties are small; this bounds what a hostile client can make us copy.
constexpr long max_property_longs = 1 << 20;

std::optional<RawProperty> read_raw(Display* display, unsigned long window, const char* name) {
  // True asks only for an existing atom: a name that nobody has interned cannot be set on a
  // window, so there is nothing to request.
  Atom atom = XInternAtom(display, name, True);
  if (atom == None) return std::nullopt;
  ErrorTrap trap(display);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 4 MiB arrives.
  int status = XGetWindowProperty(display, window, atom, 0, max_property_longs, False, AnyPropertyType, &type,
                                  &format, &count, &remaining, &data);
  // For a property that an existing window lacks, Xlib returns Success with type None, so the
  // status alone is not enough.
  bool failed = !trap.check().ok() || status != Success || type == None;
  if (failed) {
    if (data != nullptr) XFree(data);
    return std::nullopt;
  }
  RawProperty property;
  property.type = type;
  property.format = format;
  property.count = count;
  // Xlib hands format 32 items over as longs: where a long has 8 bytes, 3 items take 24 bytes, not
  // 12.
  std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
  if (data != nullptr) {
    property.bytes.assign(data, data + count * unit);
    XFree(data);
  }
  return property;
}

}  // namespace

std::optional<std::vector<unsigned long>> read_values(Display* display, unsigned long window, const char* name) {
  std::optional<RawProperty> raw = read_raw(display, window, name);
  if (!raw || raw->format != 32) return std::nullopt;
  std::vector<unsigned long> values(raw->count);
  std::memcpy(values.data(), raw->bytes.data(), raw->count * sizeof(long));
  return values;
}

std::optional<std::string> read_text(Display* display, unsigned long window, const char* name) {
  std::optional<RawProperty> raw = read_raw(display, window, name);
  if (!raw || raw->format != 8) return std::nullopt;
  std::string text(raw->bytes.begin(), raw->bytes.end());
  if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

std::optional<WindowClass> read_class(Display* display, unsigned long window) {
  std::optional<RawProperty> raw = read_raw(display, window, "WM_CLASS");
  if (!raw || raw->format != 8) return std::nullopt;
  std::string both(raw->bytes.begin(), raw->bytes.end());
  WindowClass result;
  std::size_t nul = both.find('\0');
  // The two names are each ended by a NUL. In xterm, NUL, XTerm, NUL the first NUL is at 5, so the
  // instance is xterm and the class runs from 6 to the next NUL. Without a NUL the whole text is
  // the instance and the class stays empty.
  result.instance = both.substr(0, nul);
  if (nul != std::string::npos) {
    std::string rest = both.substr(nul + 1);
    result.class_name = rest.substr(0, rest.find('\0'));
  }
  return result;
}

}  // namespace tolvo::x11
