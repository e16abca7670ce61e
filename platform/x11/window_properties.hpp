// Reading of window properties. Windows can vanish at any moment, so every read may come back empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace tolvo::x11 {

// 32-bit values of a property of type CARDINAL, WINDOW or ATOM (Xlib hands them over as longs).
std::optional<std::vector<unsigned long>> read_values(Display* display, unsigned long window, const char* name);

// A text property: UTF8_STRING, STRING or COMPOUND_TEXT as bytes, up to the first NUL.
std::optional<std::string> read_text(Display* display, unsigned long window, const char* name);

// WM_CLASS: instance and class.
struct WindowClass {
  std::string instance;
  std::string class_name;
};
std::optional<WindowClass> read_class(Display* display, unsigned long window);

}  // namespace tolvo::x11
