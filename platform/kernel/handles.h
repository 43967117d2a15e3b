// Handles of the platform: distinct strong types over one object table.
//
// Every object the platform hands out (windows, device contexts, GDI objects, memory blocks,
// files) lives in one table. A handle carries a slot index and a generation, so a handle kept
// after its object was deleted no longer matches and is refused; the table counts live objects
// per kind so that tests can prove a piece of work released everything it made.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace win {

enum class HandleKind : std::uint8_t {
  Window,
  DeviceContext,
  Bitmap,
  Palette,
  Brush,
  Pen,
  Font,
  GlobalMemory,
  File,
  Cursor,
  Icon,
  Count,
};

template <HandleKind K>
struct Handle;

inline constexpr bool IsGdiKind(HandleKind k) {
  return k == HandleKind::Bitmap || k == HandleKind::Palette || k == HandleKind::Brush ||
         k == HandleKind::Pen || k == HandleKind::Font;
}

// Any GDI object: what SelectObject, DeleteObject and GetObject take.
struct HGDIOBJ {
  std::uint32_t raw = 0;

  constexpr HGDIOBJ() = default;
  template <HandleKind K>
  requires(IsGdiKind(K)) constexpr HGDIOBJ(Handle<K> h)
      : raw(h.raw) {}  // NOLINT: implicit, as in Windows
  constexpr explicit operator bool() const { return raw != 0; }
  constexpr auto operator<=>(const HGDIOBJ&) const = default;
};

// Raw handle values: slot index in the low 16 bits, generation 1..0xFFFE in the high 16 bits, so
// that a handle kept after its object was deleted matches again only after 65534 reuses of its
// slot. The values 0, 1, 0xFFFFFFFE and 0xFFFFFFFF are therefore never handles and serve the
// special window values (HWND_TOP, HWND_BOTTOM, HWND_NOTOPMOST, HWND_TOPMOST).
template <HandleKind K>
struct Handle {
  std::uint32_t raw = 0;

  static constexpr HandleKind kKind = K;
  constexpr Handle() = default;
  constexpr explicit Handle(std::uint32_t value) : raw(value) {}
  // The cast Windows code writes as (HBRUSH)obj; a handle of another kind is refused when used.
  constexpr explicit Handle(HGDIOBJ object) requires(IsGdiKind(K)) : raw(object.raw) {}
  constexpr explicit operator bool() const { return raw != 0; }
  constexpr auto operator<=>(const Handle&) const = default;
};

using HWND = Handle<HandleKind::Window>;
using HDC = Handle<HandleKind::DeviceContext>;
using HBITMAP = Handle<HandleKind::Bitmap>;
using HPALETTE = Handle<HandleKind::Palette>;
using HBRUSH = Handle<HandleKind::Brush>;
using HPEN = Handle<HandleKind::Pen>;
using HFONT = Handle<HandleKind::Font>;
using HGLOBAL = Handle<HandleKind::GlobalMemory>;
using HFILE = Handle<HandleKind::File>;
using HCURSOR = Handle<HandleKind::Cursor>;
using HICON = Handle<HandleKind::Icon>;

// Base of every object kept in the table.
class HandleObject {
 public:
  virtual ~HandleObject() = default;
};

// The object table, the kernel's: made afresh by a platform reset. At most 65535 objects live at
// once.
class HandleTable {
 public:
  static HandleTable& Get();
  // The objects still live at the end of the process go as Reset lets them: one that releases
  // another through the table while it goes finds it gone, not freed memory.
  ~HandleTable();

  template <HandleKind K>
  Handle<K> Add(std::unique_ptr<HandleObject> object) {
    return Handle<K>{AddRaw(K, std::move(object))};
  }

  // The object behind a live handle of kind K, or nullptr (counted as a misuse) when the handle
  // is stale, deleted or of another kind. For handles that come in through the interface, whose
  // calls then fail as in Windows.
  template <class T, HandleKind K>
  T* Find(Handle<K> h) {
    return static_cast<T*>(FindRaw(h.raw, K));
  }
  // The object behind a handle that the platform's own records hold and that is live by their
  // invariants; a stale, deleted or foreign one is a fault of the platform and ends the process.
  template <class T, HandleKind K>
  T& Get(Handle<K> h) {
    return static_cast<T&>(GetRaw(h.raw, K));
  }

  // The kind of a live handle, whatever its type; false when it names no live object.
  bool KindOf(std::uint32_t raw, HandleKind* kind) const;
  HandleObject* FindAnyRaw(std::uint32_t raw) const;

  // Deletes the object; false (counted as a misuse) when the handle is not live.
  template <HandleKind K>
  bool Remove(Handle<K> h) {
    return RemoveRaw(h.raw, K);
  }

  // An object that must not be deleted (the stock objects) or that another piece of the
  // platform owns may be marked permanent: Remove then refuses it without counting a misuse.
  void MarkPermanent(std::uint32_t raw);
  bool IsPermanent(std::uint32_t raw) const;

  std::size_t LiveCount(HandleKind kind) const;
  // Handles used after deletion, deleted twice or passed as the wrong kind, since the last reset.
  std::size_t MisuseCount() const { return misuses_; }
  void CountMisuse() { ++misuses_; }

  // Calls f(raw, object) for every live object of the kind, in slot order.
  template <class F>
  void ForEach(HandleKind kind, F&& f) const {
    for (std::size_t i = 1; i < slots_.size(); ++i) {
      const Slot& s = slots_[i];
      if (s.object && s.kind == kind) f(RawFor(i, s.generation), s.object.get());
    }
  }

  // Drops every object of one kind, permanent ones too; for resetting one part of the platform.
  void Clear(HandleKind kind);
  // Drops every object; for tests that start from a clean platform.
  void Reset();

  std::uint32_t AddRaw(HandleKind kind, std::unique_ptr<HandleObject> object);
  HandleObject* FindRaw(std::uint32_t raw, HandleKind kind);
  HandleObject& GetRaw(std::uint32_t raw, HandleKind kind);
  bool RemoveRaw(std::uint32_t raw, HandleKind kind);

 private:
  struct Slot {
    std::unique_ptr<HandleObject> object;
    HandleKind kind = HandleKind::Count;
    std::uint16_t generation = 0;
    bool permanent = false;
    std::uint32_t nextFree = 0;
  };

  static std::uint32_t RawFor(std::size_t index, std::uint16_t generation) {
    return static_cast<std::uint32_t>(index) | (static_cast<std::uint32_t>(generation) << 16);
  }
  const Slot* Live(std::uint32_t raw) const;

  std::vector<Slot> slots_ = std::vector<Slot>(1);
  std::uint32_t freeHead_ = 0;
  std::size_t live_[static_cast<std::size_t>(HandleKind::Count)] = {};
  std::size_t misuses_ = 0;
};

}  // namespace win
