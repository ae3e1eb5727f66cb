#pragma once

// Names that a reader could take for one another. Two names read alike when
// they share a key: the name with its compatibility forms and the signs of
// Windows-1252 that read as letters ("ª", "°", "¦") taken as those letters,
// without accents and other marks, blanks and punctuation, reduced to its
// confusable skeleton (Unicode TR39, by ICU's
// spoof checker: "rn" reads as "m", "0" as "O", "I" as "l") and compared
// without regard to case. A name has two keys, its skeleton taken before
// and after its capitals are folded, since either way round can hide a
// look-alike ("Ian" and "lan"; "IAN" and "ian").

#include <QString>
#include <QStringList>

namespace korv::testsvc {

// The keys of a name (one or two, never empty).
QStringList LookalikeKeys(const QString &name);

} // namespace korv::testsvc
