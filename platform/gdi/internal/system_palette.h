// The 256 colours of an 8-bit screen, which realised palettes share.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "platform/kernel/basic_types.h"

namespace win::internal {

// Packs as 0x00RRGGBB, the layout of surface pixels: Pixel(192, 220, 192) is 0xC0DCC0.
constexpr std::uint32_t Pixel(BYTE r, BYTE g, BYTE b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

// The 256 colours of an 8-bit screen: 20 static colours at both ends, the rest taken by
// realised palettes.
struct SystemPalette {
  // Entries 10 to 245 can be taken, 236 in all; the static colours fill 0 to 9 and 246 to 255.
  static constexpr int kFirstFree = 10;
  static constexpr int kEndFree = 246;

  SystemPalette() { Reset(); }
  void Reset() {
    static constexpr std::uint32_t kStatic[20] = {
        Pixel(0, 0, 0),       Pixel(128, 0, 0),     Pixel(0, 128, 0),     Pixel(128, 128, 0),
        Pixel(0, 0, 128),     Pixel(128, 0, 128),   Pixel(0, 128, 128),   Pixel(192, 192, 192),
        Pixel(192, 220, 192), Pixel(166, 202, 240), Pixel(255, 251, 240), Pixel(160, 160, 164),
        Pixel(128, 128, 128), Pixel(255, 0, 0),     Pixel(0, 255, 0),     Pixel(255, 255, 0),
        Pixel(0, 0, 255),     Pixel(255, 0, 255),   Pixel(0, 255, 255),   Pixel(255, 255, 255),
    };
    used.fill(false);
    for (int i = 0; i < 10; ++i) {
      colors[i] = kStatic[i];
      colors[kEndFree + i] = kStatic[10 + i];
      used[i] = used[kEndFree + i] = true;
    }
    nextFree = kFirstFree;
    nearest.clear();
  }
  // Static entries stay in use. Freed ones keep their old value in colors, so a reader has to
  // check used first; nearest may still name a freed colour and is emptied too.
  void FreeAll() {
    for (int i = kFirstFree; i < kEndFree; ++i)
      used[i] = false;
    nextFree = kFirstFree;
    nearest.clear();
  }
  // The lowest index in use with exactly this colour, or -1.
  int Exact(std::uint32_t rgb) const {
    for (int i = 0; i < 256; ++i) {
      if (used[i] && colors[i] == rgb) return i;
    }
    return -1;
  }
  // Takes a free entry for the colour; false when none is left.
  bool Take(std::uint32_t rgb) {
    // Duplicates are not looked for: a colour already present takes a second entry unless the
    // caller asks Exact first.
    if (nextFree >= kEndFree) return false;
    colors[nextFree] = rgb;
    used[nextFree++] = true;
    // The new entry may lie closer to a remembered colour than its old answer.
    nearest.clear();
    return true;
  }
  std::uint32_t Nearest(std::uint32_t rgb) {
    if (auto it = nearest.find(rgb); it != nearest.end()) return it->second;
    long best = -1;
    std::uint32_t bestColor = 0;
    for (int i = 0; i < 256; ++i) {
      if (!used[i]) continue;
      long dr = static_cast<long>((rgb >> 16) & 0xFF) - static_cast<long>((colors[i] >> 16) & 0xFF);
      long dg = static_cast<long>((rgb >> 8) & 0xFF) - static_cast<long>((colors[i] >> 8) & 0xFF);
      long db = static_cast<long>(rgb & 0xFF) - static_cast<long>(colors[i] & 0xFF);
      long d = dr * dr + dg * dg + db * db;
      // Squared RGB distance, at most 3 * 255 * 255 = 195075; on a tie the lower index wins. With
      // only the static colours in use, 0x820000 gives 0x800000 at distance 4.
      if (best < 0 || d < best) {
        best = d;
        bestColor = colors[i];
      }
    }
    nearest.emplace(rgb, bestColor);
    return bestColor;
  }

  std::array<std::uint32_t, 256> colors{};
  std::array<bool, 256> used{};
  int nextFree = kFirstFree;
  std::unordered_map<std::uint32_t, std::uint32_t> nearest;
};

}  // namespace win::internal
