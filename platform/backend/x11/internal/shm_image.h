// A window surface's pixels in memory shared with the X server: the surface draws straight into
// the image, and the server copies the changed part from there into the window, with no copy on
// our side and no round trip to wait for. The image works on a connection that the backend owns
// and reads. Drawing into the surface waits until the server has
// told that it finished reading what it was last asked to show, so the server never shows pixels
// that are being drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/surface.h"

// Xlib's connection and event, as Xlib declares them; its header is left to the files that talk
// to X.
typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace platform::x11 {

class ShmImage;
// Whether the image serves the surface shown at scale n: at scale 1 the surface's pixels live in
// the image; magnified, they stay in the surface, and the image, n times its size, holds their
// magnified copy.
bool Serves(const std::shared_ptr<ShmImage>& image, const win::Surface& surface, int n);

class ShmImage final : public win::PixelStore {
 public:
  // An image of width x height pixels for the X window of that id on the display of that name,
  // whoever made it; nothing when the window is not on an X server on this machine that shares
  // memory with its clients, or when its pixels are not 32-bit 0x00RRGGBB.
  static std::shared_ptr<ShmImage> Create(Display* display, std::uint32_t window, int width,
                                          int height);
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;
  ~ShmImage() override;

  int width() const;
  int height() const;
  std::uint32_t* Pixels() override;
  void AwaitWritable() override;
  // Has the server draw the image's part at (x, y) at (toX, toY) of the window; the request goes
  // with the connection's next flush. The server reports when it has read the image; parts shown
  // one after the other need that only for the last, as the server reads them in order.
  enum class Report { Yes, No };
  void Show(int x, int y, int toX, int toY, int width, int height, Report report = Report::Yes);
  // The same into another window of the connection, through its graphics context.
  void ShowIn(unsigned long window, void* gc, int x, int y, int toX, int toY, int width, int height,
              Report report = Report::Yes);
  // Whether the image is shared through that connection.
  bool On(Display* display) const;
  // Magnifies the surface's part n times into the image, which is n times the surface's size
  // (the surface keeps its own pixels), and has the server draw it at (toX, toY) of the window.
  void ShowMagnified(const win::Surface& surface, const win::RECT& part, int n, int toX, int toY);
  // Has the server fill the window with black.
  void Clear();
  // Takes the event when it is the server's report that it has read this image.
  bool TakeReport(const XEvent& event);
  // Takes the event when it is such a report of any image that exists.
  static bool TakeAnyReport(const XEvent& event);

 private:
  struct Parts;
  explicit ShmImage(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform::x11
