#pragma once

class QAbstractButton;

// Ctrl+S anywhere in the button's window clicks it while it is enabled, as an editor is expected
// to save.
void saveOnCtrlS(QAbstractButton *save);
