#pragma once

class QLineEdit;

namespace vireo {

// A pasted text with line breaks keeps only its first line, as a one-line
// box on the desktop this program comes from does; otherwise the break would
// reach the run, the history and the settings file.
void KeepFirstLine(QLineEdit* edit);

}  // namespace vireo
