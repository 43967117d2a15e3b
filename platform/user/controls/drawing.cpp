// Drawing for controls: text with mnemonics, focus rectangles, frames, bevelled faces, borders.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user/internal/control_base.h"

namespace win {

namespace {

// The characters a text shows once its "&" prefixes are taken out, and which are underlined.
struct ShownText {
  std::string chars;
  // Runs parallel to chars, one flag per byte, so an offset into the shown text indexes both.
  std::vector<bool> underlined;
};

// Each "&" is dropped and the character after it is kept and marked, except that "&&" gives one
// plain "&". "Save && E&xit" becomes "Save & Exit" with only the x underlined. With prefixes false
// the text passes through unchanged.
ShownText TakeOutPrefixes(std::string_view text, bool prefixes) {
  ShownText out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool underlined = false;
    if (prefixes && c == '&') {
      if (i + 1 == text.size()) break;  // a lone "&" at the end shows nothing
      c = text[++i];
      underlined = c != '&';
    }
    out.chars += c;
    out.underlined.push_back(underlined);
  }
  return out;
}

// A line of the shown text: [begin, end).
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

int Width(HDC hdc, const std::string& s, std::size_t begin, std::size_t end) {
  SIZE size;
  GetTextExtentPoint(hdc, s.data() + begin, static_cast<int>(end - begin), &size);
  return size.cx;
}

// Breaks [begin, end) into lines no wider than width, between words; a word wider than the
// whole line stays whole. Blanks at a break are dropped.
void Wrap(HDC hdc, const std::string& s, std::size_t begin, std::size_t end, int width,
          std::vector<Span>& lines) {
  std::size_t lineStart = begin, pos = begin;
  // Each pass takes the blanks at pos and the word after them, so pos moves forward until it
  // reaches end.
  while (pos < end) {
    std::size_t wordStart = pos;
    while (wordStart < end && s[wordStart] == ' ')
      ++wordStart;
    std::size_t wordEnd = wordStart;
    while (wordEnd < end && s[wordEnd] != ' ')
      ++wordEnd;
    // Two cases skip measuring: trailing blanks with no word after them, and the first word of the
    // text, which has no earlier line to break from.
    bool fits =
        wordStart == wordEnd || pos == lineStart || Width(hdc, s, lineStart, wordEnd) <= width;
    if (!fits) {
      // The line ends before the blanks and the next starts after them. If "aa bb" has room for
      // only "aa", the spans are [0, 2) and [3, 5), and the blank at 2 belongs to neither.
      lines.push_back({lineStart, pos});
      lineStart = wordStart;
    }
    pos = wordEnd;
  }
  // The last line is still open when the loop ends. An empty range also gets its one empty line
  // here, which keeps blank lines in wrapped text.
  lines.push_back({lineStart, end});
}

std::vector<Span> Lines(HDC hdc, const std::string& s, UINT format, int width) {
  std::vector<Span> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back({0, s.size()});
    return lines;
  }
  std::size_t begin = 0;
  // i runs up to s.size() itself so that the end of the text closes the last line. Empty text
  // therefore gives one empty line, and "a\n" gives two.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != '\r' && s[i] != '\n') continue;
    if (format & DT_WORDBREAK) {
      Wrap(hdc, s, begin, i, width, lines);
    } else {
      lines.push_back({begin, i});
    }
    // Steps over the second half of a "\r\n" pair, which would otherwise count as another, empty
    // line. For "a\r\nb" the spans are [0, 1) and [3, 4).
    if (i + 1 < s.size() && s[i] == '\r' && s[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  return lines;
}

// A solid brush of the device context's text colour, made when first needed.
class TextColorBrush {
 public:
  explicit TextColorBrush(HDC hdc) : hdc_(hdc) {}
  TextColorBrush(const TextColorBrush&) = delete;
  TextColorBrush& operator=(const TextColorBrush&) = delete;
  ~TextColorBrush() {
    if (brush_) DeleteObject(brush_);
  }
  HBRUSH get() {
    // The text colour is read at the first call and kept from then on. Text without a mnemonic
    // creates no brush at all.
    if (!brush_) brush_ = CreateSolidBrush(GetTextColor(hdc_));
    return brush_;
  }

 private:
  HDC hdc_;
  HBRUSH brush_;
};

}  // namespace

int DrawText(HDC hdc, const char* text, int length, RECT* rect, UINT format) {
  TEXTMETRIC tm;
  if (!text || !rect || !GetTextMetrics(hdc, &tm)) return 0;
  std::string_view view = length < 0 ? std::string_view(text)
                                     : std::string_view(text, static_cast<std::size_t>(length));
  ShownText shown = TakeOutPrefixes(view, (format & DT_NOPREFIX) == 0);
  int width = rect->right - rect->left;
  // The spans are offsets into shown.chars, not into the caller's text, because the prefixes have
  // already been removed.
  std::vector<Span> lines = Lines(hdc, shown.chars, format, width);
  int lineHeight = tm.tmHeight;
  int height = static_cast<int>(lines.size()) * lineHeight;
  // Measures without drawing. Wrapping has already used the incoming width; right then moves to
  // the widest line, which may lie further out if a single word was wider than the rectangle.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Span& line : lines)
      widest = std::max(widest, Width(hdc, shown.chars, line.begin, line.end));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int y = rect->top;
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) {
    // Vertical placement applies to single-line text only. With top 10, bottom 40 and a line
    // height of 16, y is 10 + (30 - 16) / 2 = 17.
    y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  } else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) {
    y = rect->bottom - lineHeight;
  }
  TextColorBrush underline(hdc);
  for (const Span& line : lines) {
    int lineWidth = Width(hdc, shown.chars, line.begin, line.end);
    int x = rect->left;
    if (format & DT_CENTER) {
      x = rect->left + (width - lineWidth) / 2;
    } else if (format & DT_RIGHT) {
      x = rect->right - lineWidth;
    }
    TextOut(hdc, x, y, shown.chars.data() + line.begin, static_cast<int>(line.end - line.begin));
    for (std::size_t i = line.begin; i < line.end; ++i) {
      if (!shown.underlined[i]) continue;
      // The bar is one pixel high, just below the baseline. Its ends come from measuring the line
      // up to and then through the character, so it lines up with the text as drawn.
      RECT bar{x + Width(hdc, shown.chars, line.begin, i), y + tm.tmAscent + 1,
               x + Width(hdc, shown.chars, line.begin, i + 1), y + tm.tmAscent + 2};
      FillRect(hdc, &bar, underline.get());
    }
    y += lineHeight;
  }
  return height;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  if (!rect || IsRectEmpty(rect)) return FALSE;
  // One checkerboard over the whole edge, so the corners are dotted like the rest.
  auto dot = [&](int x, int y) {
    // Inverting makes the drawing its own undo: a second call with the same rectangle restores the
    // pixels.
    if (((x + y) & 1) == 0) PatBlt(hdc, x, y, 1, 1, DSTINVERT);
  };
  for (int x = rect->left; x < rect->right; ++x) {
    dot(x, rect->top);
    // In a rectangle one pixel high the top and bottom rows are the same, and inverting a dot
    // twice would erase it. The check on the right column below does the same for width.
    if (rect->bottom - 1 > rect->top) dot(x, rect->bottom - 1);
  }
  // The corners were handled with the rows, so the columns leave out the first and last row.
  for (int y = rect->top + 1; y < rect->bottom - 1; ++y) {
    dot(rect->left, y);
    if (rect->right - 1 > rect->left) dot(rect->right - 1, y);
  }
  return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!rect || IsRectEmpty(rect)) return 0;
  const RECT& r = *rect;
  // The four strips lie inside the rectangle and overlap at the corners, which does no harm
  // because they are filled with the same brush.
  RECT edges[] = {{r.left, r.top, r.right, r.top + 1},
                  {r.left, r.bottom - 1, r.right, r.bottom},
                  {r.left, r.top, r.left + 1, r.bottom},
                  {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& edge : edges)
    FillRect(hdc, &edge, brush);
  return 1;
}

namespace internal {

void FillSysColor(HDC hdc, const RECT& rect, int colorIndex) {
  FillRect(hdc, &rect, GetSysColorBrush(colorIndex));
}

void DrawFace(HDC hdc, const RECT& rect, Face face, int depth) {
  FillSysColor(hdc, rect, COLOR_BTNFACE);
  const RECT& r = rect;
  // The pressed look ignores depth.
  if (face == Face::Pressed) {
    FillSysColor(hdc, {r.left, r.top, r.right, r.top + 1}, COLOR_BTNSHADOW);
    FillSysColor(hdc, {r.left, r.top, r.left + 1, r.bottom}, COLOR_BTNSHADOW);
    return;
  }
  // Ring by ring inwards: the highlight owns the top and left edges but for their far ends,
  // which belong to the shadow of the bottom and right edges.
  for (int i = 0; i < depth; ++i) {
    LONG left = r.left + i, top = r.top + i, right = r.right - i, bottom = r.bottom - i;
    // A ring needs two pixels each way to hold both a highlight and a shadow edge. A face 5 pixels
    // wide with depth 4 gets rings of width 5 and 3, then stops at 1.
    if (right - left < 2 || bottom - top < 2) break;
    FillSysColor(hdc, {left, top, right - 1, top + 1}, COLOR_BTNHIGHLIGHT);
    FillSysColor(hdc, {left, top, left + 1, bottom - 1}, COLOR_BTNHIGHLIGHT);
    FillSysColor(hdc, {left, bottom - 1, right, bottom}, COLOR_BTNSHADOW);
    FillSysColor(hdc, {right - 1, top, right, bottom}, COLOR_BTNSHADOW);
  }
}

void DrawBorder(HWND hwnd) {
  if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_BORDER)) return;
  RECT outer;
  GetWindowRect(hwnd, &outer);
  // A window device context has its origin at the window's own corner, so the rectangle is moved
  // to zero: a window from (100, 50) to (180, 74) is framed as 0, 0, 80, 24.
  RECT frame{0, 0, outer.right - outer.left, outer.bottom - outer.top};
  HDC hdc = GetWindowDC(hwnd);
  FrameRect(hdc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
  ReleaseDC(hwnd, hdc);
}

}  // namespace internal

}  // namespace win
