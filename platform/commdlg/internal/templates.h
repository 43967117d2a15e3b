// The colour dialog's template, built into the platform from commdlg.rc with the file dialog's.
#pragma once

namespace platform::commdlg {

// The template's name, registering the built-in templates first when they are not registered
// yet; null when the built-in script cannot be read.
const char* ColorDialogTemplate();

// The colour dialog's controls besides OK and Cancel.
inline constexpr int kBasicColorsId = 720;
inline constexpr int kCustomColorsId = 721;
inline constexpr int kDefineCustomColorsId = 719;

}  // namespace platform::commdlg
