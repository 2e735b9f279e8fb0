#pragma once
// What screen readers see of the program's own window classes: the main window as a
// window, the splash and about windows as dialogs, the splash's addresses as links
// that can be pressed, the LCD's number row as static text; on X11, positions and sizes
// in screen pixels at any display scale. Installed once, before the windows are created.

void installAccessibility();
