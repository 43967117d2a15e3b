// The built-in dialog template of the file dialog, for the framework that runs that dialog.
#pragma once

namespace platform::commdlg {

// The template's name, registering the built-in templates first when they are not registered
// yet; null when the built-in script cannot be read.
const char* FileDialogTemplate();

}  // namespace platform::commdlg
