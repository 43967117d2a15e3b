// The helpers that reach a dialog's controls by their ids.
#include <cctype>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "platform/user/internal/control_base.h"

namespace win {

// Each helper finds a control by its id with GetDlgItem and then works through messages or the
// window's text. When the control is missing they return 0 or FALSE instead of sending anything.
// The integer helpers convert to and from decimal text, with GetDlgItemInt accepting just what
// fits the requested type.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowText(control, text) : FALSE;
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) {
    // Leaves the caller an empty string rather than old contents.
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return GetWindowText(control, buffer, size);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The longest text, "-2147483648", needs 12 bytes with its terminator.
  char text[16];
  if (isSigned) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  return SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Stays FALSE on every early return below.
  if (translated) *translated = FALSE;
  HWND control = GetDlgItem(dialog, id);
  if (!control) return 0;
  std::string text = internal::WindowText(control);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  // For an unsigned read the minus sign is not consumed, so "-5" has no digits and fails.
  bool negative = isSigned && i < text.size() && text[i] == '-';
  if (negative) ++i;
  long long value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps value far below overflow at the next multiplication.
    if (value > std::numeric_limits<UINT>::max()) return 0;
  }
  // "12a" and "12 " both fail, because the digits must reach the end.
  if (digits == 0 || i != text.size()) return 0;
  if (negative) value = -value;
  long long low = isSigned ? std::numeric_limits<int>::min() : 0;
  long long high = isSigned ? std::numeric_limits<int>::max() : std::numeric_limits<UINT>::max();
  // In a signed read "-2147483648" passes and "2147483648" does not.
  if (value < low || value > high) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return FALSE;
  SendMessage(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

}  // namespace win
