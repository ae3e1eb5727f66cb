#pragma once

#include <QString>

namespace korv {

// The program title "KORV": it names the data folder and appears in
// captions and messages.
QString ProgramTitle();
QString ProgramShortTitle();
// A text for a menu caption: every "&" doubled.
QString MenuText(const QString &text);
// The running program's file name without folder and extension.
QString ProgramBaseName();

} // namespace korv
