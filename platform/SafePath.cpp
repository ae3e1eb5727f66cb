#include "SafePath.h"

#include <QDir>
#include <stdexcept>

namespace korv {

bool IsSafePathComponent(const QString &name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString JoinSafePath(const QString &folder, const QString &name)
{
    if (!IsSafePathComponent(name))
        throw std::invalid_argument("Refused file name \"" + name.toStdString() + "\"");
    QString result = folder;
    if (!result.isEmpty() && !result.endsWith(u'/'))
        result += u'/';
    return result + name;
}

} // namespace korv
