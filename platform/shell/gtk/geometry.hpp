#pragma once

namespace tolvo::shell {

// Logical pixels (GDK application pixels) unless a name says otherwise; multiply by the scale factor for
// device pixels. Global positions are X root-window coordinates.
struct Size {
  int width = 0;
  int height = 0;
};

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct MonitorInfo {
  Rect geometry;
  Rect work_area;
  int scale_factor = 1;
  bool primary = false;
};

}  // namespace tolvo::shell
