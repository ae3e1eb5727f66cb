#pragma once

#include <QString>

namespace korv {

class TqelSettings;

// The body of a support e-mail, percent-encoded for a "mailto:" link: a
// closing with the shop's contact settings ("Contact", "RegCompany", ...),
// the program title and the program file's version.
QString SupportMailBody(TqelSettings &settings);

} // namespace korv
