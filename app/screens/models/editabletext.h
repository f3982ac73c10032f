#pragma once

namespace baylo {

// Qt Quick 6.4 gives its text fields a readable text interface but no editable one, so a screen reader
// can read a preset's name but not set it. This puts the editable-text interface on every accessible
// Quick text input; Qt's own interface for the field does the rest. Installed when the application
// object starts; installing again does nothing.
void installEditableTextFields();

} // namespace baylo
