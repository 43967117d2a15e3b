// The "avivideo" device: open movies, their playback windows, and playing on the platform clock.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gdi/internal/canvas.h"
#include "platform/host/host.h"
#include "platform/kernel/layer_state.h"
#include "platform/mci/internal/movie_decoder.h"
#include "platform/mci/mci.h"

namespace win {

namespace {

using platform::mci::SoundDecoder;
using platform::mci::VideoDecoder;

constexpr char kPlaybackClass[] = "MoviePlayback";
constexpr UINT kFrameTimer = 1;
// How much sound is kept queued ahead of the pictures.
constexpr std::uint32_t kSoundAheadMs = 400;
constexpr std::uint32_t kSoundChunkMs = 100;

struct Device {
  MCIDEVICEID id = 0;
  HWND window;  // the playback window; null once it has gone with its parent
  std::unique_ptr<VideoDecoder> video;
  std::unique_ptr<SoundDecoder> sound;
  std::unique_ptr<platform::SoundOutput> output;
  bool soundEnded = false;
  std::vector<std::uint32_t> pixels;  // the frame on its way to a window partly hidden
  std::uint32_t positionMs = 0;       // while not playing
  bool playing = false;
  std::uint32_t playClockMs = 0;  // the platform clock when playing started
  std::uint32_t playFromMs = 0;
  HWND notifyWindow;
  bool notifyWanted = false;
};

// The movie device layer's record: the open devices. A platform reset closes them.
struct Devices : platform::LayerState {
  Devices() = default;
  Devices(const Devices&) = delete;
  Devices& operator=(const Devices&) = delete;
  ~Devices() override;

  std::map<MCIDEVICEID, std::unique_ptr<Device>> open;
  MCIDEVICEID lastId = 0;
};

Devices& AllDevices() {
  return platform::LayerRecord<Devices>(platform::Layer::Mci);
}

Device* FindDevice(MCIDEVICEID id) {
  auto it = AllDevices().open.find(id);
  return it == AllDevices().open.end() ? nullptr : it->second.get();
}

Device* DeviceOf(HWND window) {
  return FindDevice(static_cast<MCIDEVICEID>(GetWindowLongPtr(window, GWLP_USERDATA)));
}

std::uint32_t Now() {
  return GetTickCount();
}

// The playback window fills its parent's client area, so that the frame follows where and how
// large the caller makes its window.
void FollowParent(Device& d) {
  RECT parent, own;
  GetClientRect(GetParent(d.window), &parent);
  GetClientRect(d.window, &own);
  if (own.right != parent.right || own.bottom != parent.bottom) {
    MoveWindow(d.window, 0, 0, parent.right, parent.bottom, FALSE);
  }
}

// Puts the current frame onto the playback window. Where the whole window can be seen on a
// screen without a palette the frame is converted straight into the screen's pixels; otherwise
// through a buffer of its own.
void Draw(Device& d) {
  if (!d.window || !d.video->HaveCurrentFrame()) return;
  FollowParent(d);
  RECT client;
  GetClientRect(d.window, &client);
  int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return;
  HDC hdc = GetDC(d.window);
  internal::Canvas canvas;
  if (internal::CanvasOf(hdc, &canvas) && canvas.surface) {
    RECT whole{canvas.origin.x, canvas.origin.y, canvas.origin.x + width, canvas.origin.y + height};
    RECT area = Intersection(whole, canvas.clip);
    Surface& surface = *canvas.surface;
    if (std::memcmp(&area, &whole, sizeof area) == 0 && !internal::ScreenHasPalette()) {
      d.video->Render(surface.Row(area.top) + area.left, width, height, surface.width);
    } else if (!IsEmpty(area)) {
      d.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      d.video->Render(d.pixels.data(), width, height, width);
      for (int y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* from = d.pixels.data() +
                                    static_cast<std::size_t>(y - canvas.origin.y) * width +
                                    (area.left - canvas.origin.x);
        std::transform(from, from + (area.right - area.left), surface.Row(y) + area.left,
                       internal::ForScreen);
      }
    }
    surface.MarkDirty(area);
  }
  ReleaseDC(d.window, hdc);
}

void StopPlaying(Device& d) {
  if (d.playing) d.positionMs = d.playFromMs + (Now() - d.playClockMs);
  d.playing = false;
  d.notifyWanted = false;
  if (d.window) KillTimer(d.window, kFrameTimer);
  if (d.output) d.output->Clear();
}

void FeedSound(Device& d) {
  if (!d.output || d.soundEnded) return;
  std::vector<std::int16_t> samples;
  auto chunk = static_cast<std::size_t>(d.sound->sampleRate()) * kSoundChunkMs / 1000;
  while (d.output->QueuedMs() < kSoundAheadMs && !d.soundEnded) {
    samples.clear();
    d.soundEnded = !d.sound->Decode(samples, chunk);
    if (!samples.empty()) d.output->Queue(samples.data(), samples.size());
  }
}

// The step of a playing movie: the frame due at the platform clock's time is shown, and the
// timer is set for the next one; at the end the caller is told.
void Advance(Device& d) {
  if (!d.playing || !d.window) return;
  std::uint32_t position = d.playFromMs + (Now() - d.playClockMs);
  bool taken = false;
  std::optional<std::uint32_t> due;
  while ((due = d.video->NextFrameMs()) && *due <= position) {
    d.video->TakeNextFrame();
    taken = true;
  }
  if (taken) Draw(d);
  FeedSound(d);
  std::uint32_t next = due ? *due : d.video->CurrentEndMs();
  if (!due && position >= next) {
    bool notify = d.notifyWanted;
    HWND to = d.notifyWindow;
    d.playing = false;
    d.notifyWanted = false;
    d.positionMs = next;
    KillTimer(d.window, kFrameTimer);
    if (notify) PostMessage(to, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(d.id));
    return;
  }
  std::uint32_t wait = next - position;
  // The sound is topped up between frames too, however slow the pictures.
  if (d.output && !d.soundEnded) wait = std::min(wait, kSoundChunkMs);
  SetTimer(d.window, kFrameTimer, std::max<std::uint32_t>(1, wait), nullptr);
}

LRESULT PlaybackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Device* d = DeviceOf(hwnd);
  switch (message) {
    case WM_TIMER:
      if (d) Advance(*d);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      if (d) Draw(*d);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the frame covers the whole window
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // the mouse belongs to the window the movie plays in
    case WM_DESTROY:
      if (d) {
        StopPlaying(*d);
        d->window = HWND{};
      }
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

bool RegisterPlaybackClass() {
  WNDCLASS existing;
  if (GetClassInfo(0, kPlaybackClass, &existing)) return true;
  WNDCLASS c;
  c.lpfnWndProc = PlaybackProc;
  c.lpszClassName = kPlaybackClass;
  return RegisterClass(&c) != 0;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

MCIERROR Open(DWORD flags, MCI_ANIM_OPEN_PARMS* p) {
  constexpr DWORD kKnown =
      MCI_WAIT | MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_ANIM_OPEN_WS | MCI_ANIM_OPEN_PARENT;
  if (flags & ~kKnown) return MCIERR_UNRECOGNIZED_KEYWORD;
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & MCI_OPEN_TYPE) || !p->lpstrDeviceType) return MCIERR_DEVICE_TYPE_REQUIRED;
  if (!SameText(p->lpstrDeviceType, "avivideo")) return MCIERR_INVALID_DEVICE_NAME;
  if (!(flags & MCI_OPEN_ELEMENT) || !p->lpstrElementName || !*p->lpstrElementName) {
    return MCIERR_FILENAME_REQUIRED;
  }
  // This device plays only inside a window of the caller's.
  if (!(flags & MCI_ANIM_OPEN_PARENT) || !IsWindow(p->hWndParent)) return MCIERR_MOVIE_WINDOW;

  auto video = VideoDecoder::Open(p->lpstrElementName);
  if (!video) return video.error();
  auto d = std::make_unique<Device>();
  d->video = std::move(*video);
  if (platform::HaveBackend() && platform::ActiveBackend().HasSound()) {
    d->sound = SoundDecoder::Open(p->lpstrElementName);
    if (d->sound)
      d->output = platform::ActiveBackend().OpenSound(d->sound->sampleRate(), d->sound->channels());
  }
  // The first frame is there to be painted before playing starts.
  d->video->TakeNextFrame();

  if (!RegisterPlaybackClass()) return MCIERR_MOVIE_WINDOW;
  DWORD style = (flags & MCI_ANIM_OPEN_WS) ? p->dwStyle | WS_CHILD : WS_CHILD | WS_VISIBLE;
  RECT parent;
  GetClientRect(p->hWndParent, &parent);
  d->window = CreateWindowEx(0, kPlaybackClass, "", style, 0, 0, parent.right, parent.bottom,
                             p->hWndParent, 0, 0, nullptr);
  if (!d->window) return MCIERR_MOVIE_WINDOW;
  Devices& devices = AllDevices();
  // Ids are never 0 and never reused while a device holds one.
  do {
    ++devices.lastId;
  } while (devices.lastId == 0 || devices.open.contains(devices.lastId));
  d->id = devices.lastId;
  SetWindowLongPtr(d->window, GWLP_USERDATA, static_cast<LONG_PTR>(d->id));
  p->wDeviceID = d->id;
  devices.open.emplace(d->id, std::move(d));
  return 0;
}

MCIERROR Where(Device& d, DWORD flags, MCI_ANIM_RECT_PARMS* p) {
  if (flags & ~(MCI_WAIT | MCI_ANIM_WHERE_SOURCE)) return MCIERR_UNRECOGNIZED_KEYWORD;
  if (!(flags & MCI_ANIM_WHERE_SOURCE)) return MCIERR_MISSING_PARAMETER;
  if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
  p->rc = RECT{0, 0, d.video->width(), d.video->height()};
  return 0;
}

MCIERROR SeekToStart(Device& d, DWORD flags) {
  if (flags & ~(MCI_WAIT | MCI_SEEK_TO_START)) return MCIERR_UNRECOGNIZED_KEYWORD;
  if (!(flags & MCI_SEEK_TO_START)) return MCIERR_MISSING_PARAMETER;
  StopPlaying(d);
  if (auto rewound = d.video->Rewind(); !rewound) return rewound.error();
  d.soundEnded = d.sound && !d.sound->Rewind();
  d.positionMs = 0;
  d.video->TakeNextFrame();
  Draw(d);
  return 0;
}

MCIERROR Play(Device& d, DWORD flags, MCI_PLAY_PARMS* p) {
  if (flags & ~(MCI_WAIT | MCI_NOTIFY)) return MCIERR_UNRECOGNIZED_KEYWORD;
  if ((flags & MCI_NOTIFY) && !p) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!d.window) return MCIERR_MOVIE_WINDOW;
  if (!d.playing) {
    d.playing = true;
    d.playClockMs = Now();
    d.playFromMs = d.positionMs;
  }
  d.notifyWanted = (flags & MCI_NOTIFY) != 0;
  if (d.notifyWanted) d.notifyWindow = HandleFromParam<HWND>(p->dwCallback);
  Advance(d);
  return 0;
}

void Close(MCIDEVICEID id) {
  auto node = AllDevices().open.extract(id);
  Device& d = *node.mapped();
  StopPlaying(d);
  if (d.window && IsWindow(d.window)) {
    SetWindowLongPtr(d.window, GWLP_USERDATA, 0);
    DestroyWindow(d.window);
  }
}

}  // namespace

MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD flags, void* param) {
  if (message == MCI_OPEN) return Open(flags, static_cast<MCI_ANIM_OPEN_PARMS*>(param));
  Device* d = FindDevice(device);
  switch (message) {
    case MCI_CLOSE:
      if (!d) return MCIERR_INVALID_DEVICE_ID;
      if (flags & ~MCI_WAIT) return MCIERR_UNRECOGNIZED_KEYWORD;
      Close(device);
      return 0;
    case MCI_WHERE:
      return d ? Where(*d, flags, static_cast<MCI_ANIM_RECT_PARMS*>(param))
               : MCIERR_INVALID_DEVICE_ID;
    case MCI_SEEK:
      return d ? SeekToStart(*d, flags) : MCIERR_INVALID_DEVICE_ID;
    case MCI_PLAY:
      return d ? Play(*d, flags, static_cast<MCI_PLAY_PARMS*>(param)) : MCIERR_INVALID_DEVICE_ID;
    default:
      return d ? MCIERR_UNRECOGNIZED_COMMAND : MCIERR_INVALID_DEVICE_ID;
  }
}

namespace {

Devices::~Devices() {
  std::vector<MCIDEVICEID> ids;
  for (const auto& [id, device] : open)
    ids.push_back(id);
  for (MCIDEVICEID id : ids)
    mciSendCommand(id, MCI_CLOSE, 0, nullptr);
}

}  // namespace

}  // namespace win
