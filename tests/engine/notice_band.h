// The notices of the saver screen as the tests expect them: their lines word for word, and the
// band at the top of the screen that the lines alone draw.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"

namespace vistrel::testing {

inline const std::string kTooLargeNotice =
    " Bitmap is too large.  Height multiplied by width can not exceed 200,000";
inline const std::string kSideTooLongNotice =
    " Bitmap is too large.  Neither height nor width can exceed 32,763";
inline const std::string kBlackAndWhiteNotice =
    " Image is a black-&-white bitmap.  Convert to a 16- or 256-color bitmap...";
inline const std::string kCompressedNotice =
    " Image is a compressed bitmap.  For spin effect, try converting to 24-bit, then back to "
    "this type...";
inline const std::string kTrueColorNotice =
    " Image is a 16-million-color (24-bit) bitmap.  Convert to a 16- or 256-color bitmap for "
    "best results...";

// Lines of notices by the row they start at.
using NoticeLines = std::vector<std::pair<int, std::string>>;

// The top of a 640-pixel-wide screen, the notices' two rows, 10 and 30, and their text, as the
// lines draw it in the system font on the background colour, in a bitmap compatible with like.
class ExpectedNoticeBand {
 public:
  static constexpr int kWidth = 640, kHeight = 60;

  ExpectedNoticeBand(win::HDC like, win::COLORREF background, const NoticeLines& lines);
  ExpectedNoticeBand(const ExpectedNoticeBand&) = delete;
  ExpectedNoticeBand& operator=(const ExpectedNoticeBand&) = delete;
  ~ExpectedNoticeBand();

  win::COLORREF At(int x, int y) const { return win::GetPixel(dc_, x, y); }

 private:
  win::HDC dc_;
  win::HBITMAP bitmap_;
  win::HGDIOBJ previous_;
  win::HBRUSH brush_;
};

}  // namespace vistrel::testing
