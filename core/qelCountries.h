#pragma once

#include <QString>

namespace korv {

// The names of the 194 countries in alphabetical order, separated by CR LF
// (none after the last), for country pick lists. Every name has a
// Windows-1252 code, so the text travels unchanged as 8-bit text.
QString GetCountryList();

} // namespace korv
