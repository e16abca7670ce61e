/*
 * Copies a rectangle of the root window into an RGBA image. capture_region checks the rectangle
 * and the screen's visual first, then tries a SharedImage, into which the server writes the pixels
 * directly. If that cannot be set up, it asks for the pixels over the connection instead. Both
 * ways end in decode, which hands the image's own masks, depth and byte order to decode_pixels.
 * Requests that the server may refuse run under an ErrorTrap.
 */
#include "platform/x11/capture.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <memory>

#include "platform/x11/error_trap.hpp"
#include "platform/x11/pixel_layout.hpp"

namespace tolvo::x11 {
namespace {

struct ImageDeleter {
  // Frees the pixels too for an image from XGetImage. unique_ptr does not call this for null.
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

std::string describe_rect(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}

Result<image::RgbaImage, std::string> decode(const XImage& image, std::uint32_t width, std::uint32_t height) {
  PixelLayout layout;
  layout.red_mask = static_cast<std::uint32_t>(image.red_mask);
  layout.green_mask = static_cast<std::uint32_t>(image.green_mask);
  layout.blue_mask = static_cast<std::uint32_t>(image.blue_mask);
  layout.bits_per_pixel = static_cast<unsigned>(image.bits_per_pixel);
  layout.most_significant_first = image.byte_order == MSBFirst;
  return decode_pixels(reinterpret_cast<const std::uint8_t*>(image.data),
                       static_cast<std::size_t>(image.bytes_per_line), width, height, layout);
}

// A shared-memory segment attached to this process and to the server for one capture.
class SharedImage {
 public:
  ~SharedImage() {
    if (attached_) {
      // The server lets go first, and XSync waits until it has handled the request before the
      // memory is unmapped here.
      XShmDetach(display_, &info_);
      XSync(display_, False);
    }
    image_.reset();  // XDestroyImage does not free shared memory
    if (info_.shmaddr != nullptr && info_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info_.shmaddr);
  }

  // None when shared memory cannot be used (a remote server, no segment); the caller falls back.
  static std::unique_ptr<SharedImage> create(Display* display, Visual* visual, int depth, std::uint32_t width,
                                             std::uint32_t height) {
    if (!XShmQueryExtension(display)) return nullptr;
    auto shared = std::unique_ptr<SharedImage>(new SharedImage(display));
    // Created without pixel memory, because the segment's size depends on the row length that Xlib
    // works out here.
    shared->image_.reset(XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                         &shared->info_, width, height));
    if (!shared->image_) return nullptr;
    // For 1920 x 1080 at 32 bits a pixel, rows of 7680 bytes give 8,294,400 bytes.
    std::size_t size = static_cast<std::size_t>(shared->image_->bytes_per_line) * height;
    shared->info_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shared->info_.shmid < 0) return nullptr;
    shared->info_.shmaddr = static_cast<char*>(shmat(shared->info_.shmid, nullptr, 0));
    if (shared->info_.shmaddr == reinterpret_cast<char*>(-1)) {
      // The destructor never removes a segment id, so it has to happen here or the segment would
      // outlive the process.
      shmctl(shared->info_.shmid, IPC_RMID, nullptr);
      return nullptr;
    }
    shared->image_->data = shared->info_.shmaddr;
    shared->info_.readOnly = False;
    bool attached = false;
    {
      // A server on another machine can offer the extension and still be unable to reach the
      // segment. That refusal arrives as an X error, so the trap's result decides and not the
      // call's.
      ErrorTrap trap(display);
      XShmAttach(display, &shared->info_);
      attached = trap.check().ok();
    }
    // Marked for removal now, so the segment goes away with the last detach even if we crash.
    shmctl(shared->info_.shmid, IPC_RMID, nullptr);
    // The segment is already marked for removal, so the destructor's shmdt is enough to free it.
    // attached_ is still false, which keeps it from detaching what the server never took.
    if (!attached) return nullptr;
    shared->attached_ = true;
    return shared;
  }

  XImage* image() const { return image_.get(); }

 private:
  explicit SharedImage(Display* display) : display_(display) { info_.shmaddr = nullptr; }
  Display* display_;
  // The XImage keeps a pointer to this member, so the object must stay at one address; create
  // therefore builds it on the heap.
  XShmSegmentInfo info_{};
  ImagePtr image_;
  bool attached_ = false;
};

}  // namespace

Result<image::RgbaImage, std::string> capture_region(Connection& connection, const Rect& region) {
  Display* display = connection.display();
  Window root = DefaultRootWindow(display);
  if (region.width == 0 || region.height == 0) {
    return Err("the capture region " + describe_rect(region) + " is empty");
  }
  XWindowAttributes root_attributes;
  if (!XGetWindowAttributes(display, root, &root_attributes)) {
    return Err(std::string("cannot read the screen's attributes"));
  }
  // Added in 64 bits: x 2147483000 plus width 1000 is 2147484000, more than a signed 32-bit number
  // holds.
  const std::int64_t right = static_cast<std::int64_t>(region.x) + region.width;
  const std::int64_t bottom = static_cast<std::int64_t>(region.y) + region.height;
  // The right and bottom edges are exclusive. On a screen 1920 wide, x 1820 with width 100 ends at
  // 1920 and passes; x 1821 is refused.
  if (region.x < 0 || region.y < 0 || right > root_attributes.width || bottom > root_attributes.height) {
    return Err("the capture region " + describe_rect(region) + " is not inside the screen (" +
               std::to_string(root_attributes.width) + " x " + std::to_string(root_attributes.height) + ")");
  }
  Visual* visual = root_attributes.visual;
  // In a TrueColor visual the masks alone give the colours; other classes would need a colour map
  // as well.
  if (visual->c_class != TrueColor) {
    return Err(std::string("the screen's colour model cannot be captured (only TrueColor is supported)"));
  }

  if (auto shared = SharedImage::create(display, visual, root_attributes.depth, region.width, region.height)) {
    ErrorTrap trap(display);
    Bool got = XShmGetImage(display, root, shared->image(), region.x, region.y, AllPlanes);
    // Only a failed set-up leads to the plain request below. Once the segment is attached, a
    // failed capture is returned as an error.
    if (auto checked = trap.check(); !checked) return Err("cannot capture the screen: " + checked.error());
    if (!got) return Err(std::string("cannot capture the screen"));
    return decode(*shared->image(), region.width, region.height);
  }

  ImagePtr image;
  {
    ErrorTrap trap(display);
    image.reset(XGetImage(display, root, region.x, region.y, region.width, region.height, AllPlanes, ZPixmap));
    // The trap is read before the null check further down, so the server's own reason reaches the
    // caller when there is one.
    if (auto checked = trap.check(); !checked) return Err("cannot capture the screen: " + checked.error());
  }
  if (!image) return Err(std::string("cannot capture the screen"));
  return decode(*image, region.width, region.height);
}

}  // namespace tolvo::x11
